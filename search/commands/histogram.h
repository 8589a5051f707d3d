// The histogram command: the number of pairs whose exact distance falls in
// each bin [k WIDTH, (k+1) WIDTH), over all N(N-1)/2 pairs, nothing stored
// per pair.  The counting returns bins; the program's printer writes them
// (histogram_sink).
#ifndef SPECTRAL_SEARCH_COMMANDS_HISTOGRAM_H
#define SPECTRAL_SEARCH_COMMANDS_HISTOGRAM_H

#include <cstdint>
#include <string>
#include <vector>

#include "points/spectra_table.h"
#include "progress.h"

namespace spectral::search {

// What a histogram counted: counts[k] pairs at exact distance d with
// edge(k) <= d < edge(k + 1), edge(k) = (long double)k * width, for every
// bin the count had room for (the last ones may be empty), and how many of
// the pairs were decided on the exact distance rather than their ticks.
struct histogram_bins {
  long double width = 0;
  std::uint64_t graphs = 0;
  std::vector<std::uint64_t> counts;
  std::uint64_t exact_decisions = 0;

  long double edge(std::int64_t k) const { return static_cast<long double>(k) * width; }
  std::uint64_t pairs() const { return graphs < 2 ? 0 : graphs * (graphs - 1) / 2; }
};

// Where a histogram goes: the program's printer, on rank 0 only; input
// names the graphs' input ("-" for standard input).
class histogram_sink {
 public:
  virtual ~histogram_sink() = default;
  virtual void write(const histogram_bins& bins, const std::string& input) = 0;
};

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

// The most bins a histogram takes.
constexpr std::int64_t max_bins = 100000000;
// The bins for distances up to `most` (exclusive): most / width, rounded
// down, and three more.  Throws spectral::error (kind failure) when they
// would be more than max_bins, however small the width.
std::int64_t bin_count(long double most, long double width);

// The bins of one histogram and the pairs counted into them so far, from
// blocks of graphs counted within themselves or against each other: the
// counts do not depend on how the graphs were cut into blocks, as long as
// every pair is counted once and every block is built with the same
// varying coordinates, and largest_abs_sum is the largest over all graphs.
class histogram_count {
 public:
  histogram_count(long double width, double largest_abs_sum, int used, int threads);
  // The pairs (i, j), i < j, of one block (within: rows and cols the same
  // block), or every pair of a row of rows and a row of cols.
  void count(const histogram_block& rows, const histogram_block& cols, bool within,
             spectral::console::progress_meter* shown);
  // The counts so far, for `graphs` graphs.
  histogram_bins bins(std::uint64_t graphs) const;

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
  bool float_filter_ = false;
  float float_inside_ = 0;
  unsigned lane_shift_ = 0;
  std::vector<std::vector<std::uint64_t>> counts_;
  std::vector<std::uint64_t> exact_decisions_;
  std::vector<long double> edges_;
  std::vector<double> edge_hi_;
  std::vector<double> edge_lo_;
};

// The histogram of every pair of one table's graphs; its pass shown on
// `board` (null: none).
histogram_bins histogram_of(const spectra_table& table, long double width, int threads,
                            spectral::console::progress_board* board = nullptr);

}  // namespace spectral::search

#endif
