// The histogram command: the number of pairs whose exact distance falls in
// each bin [k WIDTH, (k+1) WIDTH), over all N(N-1)/2 pairs, nothing stored
// per pair.
//
// Output: "key: value" lines (file, kind, records, records_text, width, and how
// many pairs were decided on the exact distance), then one line per bin
// from 0 to the last non-empty one, "low high count", low and high the
// bin's edges k WIDTH and (k+1) WIDTH: the lines distribution_bins writes,
// which plot_distribution draws (see README.md).
#ifndef SPECTRAL_SEARCH_COMMANDS_HISTOGRAM_H
#define SPECTRAL_SEARCH_COMMANDS_HISTOGRAM_H

#include <cstdint>
#include <string>
#include <vector>

#include "cluster/cluster.h"
#include "input/graph_names.h"
#include "commands/question.h"
#include "progress.h"
#include "points/spectra_table.h"

namespace spectral::search {

// The graphs of one table as the counting loops read them: the ticks of the
// coordinates that vary, coordinate by coordinate and graph by graph, and
// each x87 value as two doubles.
class histogram_block {
 public:
  // varying: the coordinates that vary over every graph counted (the same
  // for every block of one histogram); those past the table's order are 0.
  histogram_block(const spectra_table& table, const std::vector<int>& varying);
  std::size_t size() const { return n_; }
  int used() const { return used_; }
  const double* columns() const { return columns_.data(); }
  const double* tick_rows() const { return tick_rows_.data(); }
  const double* exact() const { return exact_.data(); }

 private:
  std::size_t n_;
  int used_;
  std::vector<double> columns_;
  std::vector<double> tick_rows_;
  std::vector<double> exact_;
};

// The per-coordinate least and largest ticks of a table, folded into least
// and most (grown to the table's dimension as needed).
void tick_ranges(const spectra_table& table, std::vector<std::int64_t>& least, std::vector<std::int64_t>& most);
// The coordinates whose least and largest ticks differ.  Those where every
// graph has the same eigenvalue add +0 to every sum (x - x is +0, and
// s + 0 is s for s >= 0), so they are left out of every distance.
std::vector<int> varying_coordinates(const std::vector<std::int64_t>& least, const std::vector<std::int64_t>& most);

// The bins of one histogram and the pairs counted into them so far, from
// blocks of graphs counted within themselves or against each other: the
// counts do not depend on how the graphs were cut into blocks, as long as
// every pair is counted once and every block is built with the same
// varying coordinates, and largest_abs_sum is the largest over all graphs.
class histogram_count {
 public:
  histogram_count(long double width, double largest_abs_sum, int used, int threads);
  // The pairs (i, j), i < j, of one block (within: rows and cols the same
  // block), or every pair of a row of rows and a row of cols; split into
  // tiles of which this rank takes every ranks-th.
  void count(const histogram_block& rows, const histogram_block& cols, bool within, int rank, int ranks,
             spectral::console::progress_meter* shown);
  // The counts summed over every rank's; rank 0 writes them for `graphs`
  // graphs read from input.
  void write(std::uint64_t graphs, const std::string& input, const cluster& ranks, result_output& out) const;

 private:
  long double width_;
  int used_;
  int threads_;
  std::int64_t bin_count_ = 0;
  double edge_step_ = 0;
  double per_bin_ = 0;
  double margin_ = 0;
  bool edge_decides_ = false;
  bool wide_bins_ = false;
  unsigned lane_shift_ = 0;
  std::vector<std::vector<std::uint64_t>> counts_;
  std::vector<std::uint64_t> exact_decisions_;
  std::vector<long double> edges_;
  std::vector<double> edge_hi_;
  std::vector<double> edge_lo_;
};

// Each rank counts the pairs of its tiles; rank 0 writes the sum.
void run_histogram(const question& chosen, const spectra_table& table, int threads, const cluster& ranks,
                   result_output& out);

}  // namespace spectral::search

#endif
