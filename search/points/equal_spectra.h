// The graphs of a table grouped by equal spectra, as the points the kd
// index and the join search: one representative a group.
//
// Two graphs whose exact spectrum rows are identical (a file with repeats,
// trees or strongly regular graphs of one spectrum) lie at exact distance 0
// from each other, and at one and the same exact distance d from any third
// graph: the distance sums the same terms in the same order.  So a group
// of m graphs stands for C(m, 2) pairs at 0, and a pair of representatives
// at d for m_a m_b pairs at d, every one of them bit-identical to the
// distance of its own two graphs; the search finds each distance once.
//
// Exact rows are identical exactly when their distance is 0 (a sum of
// |k_p - l_p| 10^-12 is 0 only when every term is), so graphs are grouped
// by that test among those of identical rows, which identical exact rows
// always have in a spectra_table and have in screened_spectra for repeated
// graphs (its float row is a function of the graph's form).  Graphs of
// equal exact spectra whose rows differ stay apart: a
// grouping is only ever finer than the classes of equal spectra, and any
// such grouping gives the same pairs.  Graphs of smaller orders are padded
// with zeros over the full row (spectra_table.h), so rows compare whole.
#ifndef SPECTRAL_SEARCH_POINTS_EQUAL_SPECTRA_H
#define SPECTRAL_SEARCH_POINTS_EQUAL_SPECTRA_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "points/search_points.h"

namespace spectral::search {

class equal_spectra : public search_points {
 public:
  // Grouped on `threads` threads; the same groups on any number.
  equal_spectra(const search_points& table, int threads);

  // The groups, each named by its representative, its first graph.
  std::size_t size() const override { return first_.size(); }
  int dimension() const override { return table_.dimension(); }
  void row(std::size_t group, double* out) const override { table_.row(representative(group), out); }
  std::int64_t trace_ticks(std::size_t group) const override { return table_.trace_ticks(representative(group)); }
  double slack() const override { return table_.slack(); }
  long double distance(std::size_t a, std::size_t b) const override {
    return table_.distance(representative(a), representative(b));
  }
  const float* float_rows() const override { return table_.float_rows(); }
  std::size_t float_row_of(std::size_t group) const override { return table_.float_row_of(representative(group)); }

  // The table's graphs of a group, by increasing index (place).
  const std::uint32_t* members(std::size_t group) const { return members_.data() + first_[group]; }
  std::uint64_t group_size(std::size_t group) const { return end(group) - first_[group]; }
  std::uint32_t representative(std::size_t group) const { return members_[first_[group]]; }
  // The table's number of graphs, and its pairs within groups (at 0).
  std::size_t graphs() const { return members_.size(); }
  std::uint64_t pairs_within_groups() const { return pairs_within_groups_; }
  // Whether some group holds more than one graph.
  bool grouped() const { return first_.size() < members_.size(); }
  const search_points& table() const { return table_; }

 private:
  std::size_t end(std::size_t group) const { return group + 1 < first_.size() ? first_[group + 1] : members_.size(); }

  const search_points& table_;
  std::vector<std::uint32_t> members_;  // the graphs, group by group
  std::vector<std::uint64_t> first_;    // where each group's members begin
  std::uint64_t pairs_within_groups_ = 0;
};

}  // namespace spectral::search

#endif
