// A kd-tree over the double spectra (nanoflann, L1 metric) for radius and
// nearest-neighbour queries.  Its distances are the fast doubles; callers
// widen radii by double_distance_slack and decide on the exact distance.
#ifndef SEARCH_KD_INDEX_H
#define SEARCH_KD_INDEX_H

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "spectra_table.h"

namespace spectral_search {

class kd_index {
 public:
  explicit kd_index(const spectra_table& table);
  ~kd_index();
  kd_index(const kd_index&) = delete;
  kd_index& operator=(const kd_index&) = delete;

  // Every graph whose double distance from graph g is below radius (g
  // itself included), as (graph, double distance); thread-safe.
  void within(std::size_t g, double radius, std::vector<std::pair<std::uint32_t, double>>& found) const;
  // The double distance from g to its nearest other graph (infinity when g
  // is alone); thread-safe.
  double nearest_other(std::size_t g) const;

 private:
  struct tree;
  const spectra_table& table_;
  std::unique_ptr<tree> tree_;
};

}  // namespace spectral_search

#endif
