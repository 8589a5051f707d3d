// The exact spectrum of every graph read, kept as doubles.
//
// Each eigenvalue x87 Jacobi returns is k / 10^12 for an integer k (its
// ticks, see exact_spectrum.h) with |k| < 2^47 here (|x| <= 2 * 61); the
// double nearest k / 10^12 gives k back exactly by rounding value * 10^12
// (both roundings together are off by less than 0.1), so one double per
// eigenvalue holds the exact spectrum and is the search's fast coordinate.
// Graphs of a smaller order are padded with zeros, as the distance tools
// count a missing eigenvalue.  The distance matrices' eigenvalues are
// larger (up to 2 n(n-1)/2 for DL and DQ): below about 2000 the same holds
// (every graph up to 45 vertices), and beyond it a value that does not come
// back exactly is refused, never used.
#ifndef SPECTRAL_SEARCH_POINTS_SPECTRA_TABLE_H
#define SPECTRAL_SEARCH_POINTS_SPECTRA_TABLE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "arithmetic/exact_spectrum.h"
#include "input/graph_input.h"
#include "input/graph_names.h"
#include "arithmetic/matrix_kind.h"
#include "points/search_points.h"

namespace spectral::search {

class spectra_table : public search_points {
 public:
  // Reads the whole input and computes every spectrum on `threads` threads.
  spectra_table(graph_input& input, matrix_kind kind, int threads, graph_names& names);
  // A table filled row by row with append (a split run's gathered spectra),
  // every row `dimension` wide.
  explicit spectra_table(int dimension) : dimension_(dimension < 1 ? 1 : dimension) {}
  // Adds a graph's spectrum (order <= dimension() ticks, zeros after);
  // throws spectral::error naming the graph for a value a double cannot
  // hold exactly.
  void append(const std::int64_t* ticks, int order, std::int64_t number);

  std::size_t size() const override { return count_; }
  int dimension() const override { return dimension_; }
  const double* values(std::size_t graph) const {
    return values_.data() + graph * static_cast<std::size_t>(dimension_);
  }
  void row(std::size_t graph, double* out) const override { std::copy_n(values(graph), dimension_, out); }
  std::int64_t ticks(std::size_t graph, int p) const {
    return std::llround(values(graph)[p] * static_cast<double>(ticks_per_unit));
  }
  // The sum of the graph's ticks.
  std::int64_t trace_ticks(std::size_t graph) const override;
  double slack() const override;
  long double distance(std::size_t a, std::size_t b) const override;
  // The largest sum of |eigenvalue| of one graph: half a bound on any distance.
  double largest_abs_sum() const { return largest_abs_sum_; }

 private:
  std::size_t count_ = 0;
  int dimension_ = 1;
  std::vector<double> values_;
  double largest_abs_sum_ = 0;
};

// Pads count rows of `dimension` values with zeros to `wider` values each
// (a graph of a larger order came in), and sets dimension to wider.
void widen_rows(std::vector<double>& values, std::size_t count, int& dimension, int wider);

// A bound on |d - s| for the exact distance d of two graphs and the distance
// s computed in double from their double spectra in any order of summation
// (so also by the kd-tree): every double is within 2^-53 relative of the
// x87 value, every difference and partial sum is rounded once more, and the
// x87 sum itself rounds n times at 2^-64; with n <= 62 terms the total is
// below (n + 3) 2^-52 (|x| + |y|) <= 65 * 2.3e-16 * 2 * 62 * 122 < 2.3e-10.
// For D, DL and DQ the sum of |x| is at most the sum of the transmissions,
// n^2 (n - 1) / 2 < 117,300 (DL and DQ are positive semidefinite, so it is
// their trace; D's is below sqrt(n) ||D||_F, smaller still): the total
// stays below 65 * 2.3e-16 * 2 * 117,300 < 3.6e-9, inside the same slack.
// The search widens every radius by this much, plus a wide margin.
constexpr double double_distance_slack = 1e-8;

}  // namespace spectral::search

#endif
