// A kd-tree over the double spectra (nanoflann, L1 metric) for radius and
// nearest-neighbour queries.  Its distances are the fast doubles; callers
// widen radii by the points' slack() and decide on the exact distance.
#ifndef SPECTRAL_SEARCH_POINTS_KD_INDEX_H
#define SPECTRAL_SEARCH_POINTS_KD_INDEX_H

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "points/search_points.h"
#include "points/task_share.h"
#include "progress_board.h"

namespace spectral::search {

class kd_index {
 public:
  explicit kd_index(const search_points& table);
  ~kd_index();
  kd_index(const kd_index&) = delete;
  kd_index& operator=(const kd_index&) = delete;

  // Every graph whose double distance from graph g is below radius (g
  // itself included), as (graph, double distance); thread-safe.
  void within(std::size_t g, double radius, std::vector<std::pair<std::uint32_t, double>>& found) const;
  // The double distance from g to its nearest other graph (infinity when g
  // is alone); thread-safe.
  double nearest_other(std::size_t g) const;
  // Every graph once, class by class in each tree's order: queries in this
  // order walk the trees along neighbouring paths.
  std::vector<std::uint32_t> search_order() const;
  // Calls found(a, b, worker), a < b, once for every pair of graphs whose
  // double distance is below radius, on `threads` threads (worker 0 ..
  // threads - 1), of the tasks of `share`: the work is cut into tasks in a
  // fixed order and dealt to the shares in turn, so that one call for each
  // share of a count finds every pair once.  With a label the walk is a
  // pass on the board of count_into, measured in the pairs of graphs its
  // class pairs hold (below).
  void pairs_within(double radius, int threads, task_share share,
                    const std::function<void(std::uint32_t, std::uint32_t, int)>& found,
                    const char* label = nullptr) const;

  // Where the passes over this index are shown (console/progress_board.h),
  // as graph_input counts its graphs: null (the default), nowhere.  Not
  // owned.
  void count_into(spectral::console::progress_board* board) { progress_ = board; }
  spectral::console::progress_board* progress() const { return progress_; }

 private:
  struct tree;
  const search_points& table_;
  std::unique_ptr<tree> tree_;
  spectral::console::progress_board* progress_ = nullptr;
};

}  // namespace spectral::search

#endif
