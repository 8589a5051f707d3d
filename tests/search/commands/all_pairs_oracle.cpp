/*
 * Reads a graph6 file into a spectra table, turns its ticks into rows of long double, and bins the
 * sum of absolute differences between the rows of each unordered pair of graphs.
 */
#include "all_pairs_oracle.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "arithmetic/exact_spectrum.h"
#include "input/graph_input.h"
#include "input/graph_names.h"
#include "points/spectra_table.h"

namespace search_oracle {

namespace {

// The bin of d: edge(k) = (long double)k * width <= d < edge(k + 1).
std::int64_t exact_bin(long double d, long double width) {
  // The division rounds, so its floor is only a first guess; the two loops below move k until the
  // multiplied edges enclose d. Width must be positive. With width 0.5, d = 1.25 gives 2, and d =
  // 1.0, on an edge, also gives 2.
  std::int64_t k = static_cast<std::int64_t>(std::floor(d / width));
  if (k < 0) k = 0;
  while (k > 0 && static_cast<long double>(k) * width > d) --k;
  while (static_cast<long double>(k + 1) * width <= d) ++k;
  return k;
}

}  // namespace

std::vector<std::uint64_t> histogram_counts(const std::string& graph6_file, spectral::search::matrix_kind kind,
                                            long double width) {
  using namespace spectral::search;
  graph_input input(graph6_file, input_format::graph6);
  graph_names names(false);
  const spectra_table table(input, kind, 1, names);
  const std::size_t n = table.size();
  const int dim = table.dimension();
  // The x87 values the distance tools hold, row by row.
  std::vector<long double> values(n * static_cast<std::size_t>(dim));
  for (std::size_t g = 0; g < n; ++g) {
    for (int p = 0; p < dim; ++p) values[g * dim + p] = tick_value(table.ticks(g, p));
  }
  std::vector<std::uint64_t> counts;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      long double d = 0.0L;
      for (int p = 0; p < dim; ++p) d = d + std::fabs(values[i * dim + p] - values[j * dim + p]);
      const std::size_t k = static_cast<std::size_t>(exact_bin(d, width));
      // Grows only for a pair past the end, so the last bin is never empty, skipped bins hold
      // zero, and fewer than two graphs give an empty vector.
      if (k >= counts.size()) counts.resize(k + 1, 0);
      ++counts[k];
    }
  }
  return counts;
}

}  // namespace search_oracle
