// The table of the commands that examine only near pairs (below, nearest):
// every graph's spectrum in double from fast_spectrum, with its proven
// bound, kept rounded to float, and a graph's exact x87 spectrum computed
// only when one of its pairs is examined.
//
// The rows are a filter, never an answer, so float is enough: rounding to
// nearest puts each float within 2^-24 |x| of its double x (2^-150 absolute
// among the subnormals), so the distance of two float rows lies within
// 2^-24 (sum |x| + sum |y|) + 2 n 2^-150 <= 2^-23 A + 2^-140 of that of
// their double rows, A the largest sum |x| of any row.  slack() adds this
// to the double rows' bound: at 10 vertices for Q (A <= 90) about 1.1e-5,
// where the pair commands' radii are 1e-2 and more, or a first round of
// nearest that finds the cospectral pairs; 40 bytes a graph instead of 80.  At 9 vertices `below 0.5` needs the exact spectra of
// about half the graphs for Q, `below 1e-9` of about one in fourteen.
#ifndef SPECTRAL_SEARCH_POINTS_SCREENED_SPECTRA_H
#define SPECTRAL_SEARCH_POINTS_SCREENED_SPECTRA_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "input/graph_input.h"
#include "input/graph_names.h"
#include "arithmetic/matrix_kind.h"
#include "points/packed_graphs.h"
#include "points/search_points.h"

namespace spectral::search {

class screened_spectra : public search_points {
 public:
  // Reads the whole input and computes every double spectrum on `threads`
  // threads.
  screened_spectra(graph_input& input, matrix_kind kind, int threads, graph_names& names);
  // The graphs next(batch, most) hands over, up to `most` at a time into
  // the cleared batch, until it returns false; the meter of the spectra
  // shown on progress (null: none).
  // With doubles, the rows are kept in double (80 bytes a graph at 10
  // vertices, no float term in the slack): the join over double rows takes
  // about a quarter less time than over floats, for a table that holds a
  // share of the graphs.
  using graph_batches = std::function<bool(std::vector<input_graph>& batch, std::size_t most)>;
  enum class rows_in { floats, doubles };
  screened_spectra(const graph_batches& next, spectral::console::progress_board* progress, matrix_kind kind,
                   int threads, graph_names& names, rows_in precision = rows_in::floats);
  ~screened_spectra() override;
  screened_spectra(const screened_spectra&) = delete;
  screened_spectra& operator=(const screened_spectra&) = delete;

  std::size_t size() const override { return count_; }
  int dimension() const override { return dimension_; }
  void row(std::size_t graph, double* out) const override {
    const std::size_t at = graph * static_cast<std::size_t>(dimension_);
    if (doubles_) {
      for (int p = 0; p < dimension_; ++p) out[p] = double_rows_[at + static_cast<std::size_t>(p)];
      return;
    }
    for (int p = 0; p < dimension_; ++p) out[p] = static_cast<double>(rows_[at + static_cast<std::size_t>(p)]);
  }
  // The matrix's trace (exact, from the graph) in ticks.
  std::int64_t trace_ticks(std::size_t graph) const override;
  // Both rows' bounds on every coordinate, and the double sum's rounding.
  double slack() const override { return slack_; }
  // Computes the two exact spectra first where they are not yet known;
  // throws spectral::error naming the graph should one fail.
  long double distance(std::size_t a, std::size_t b) const override;
  const float* float_rows() const override { return doubles_ ? nullptr : rows_.data(); }
  // How many exact spectra have been computed so far.
  std::size_t exact_count() const { return exact_count_.load(); }

 private:
  // Graph g's exact spectrum in ticks, dimension() wide.
  const std::int64_t* exact(std::size_t g) const;
  std::int64_t* compute_exact(std::size_t g) const;
  // Pads every row with zeros to `wider` coordinates.
  void widen_rows(int wider);
  // Where graph g came from, for messages.
  std::int64_t number(std::size_t g) const;
  long long line(std::size_t g) const;

  matrix_kind kind_;
  std::size_t count_ = 0;
  int dimension_ = 1;
  bool doubles_ = false;
  std::vector<float> rows_;          // without doubles_
  std::vector<double> double_rows_;  // with doubles_
  std::vector<std::int32_t> traces_;
  double slack_ = 0;
  // Each graph, to compute its exact spectrum from.
  packed_graphs graphs_;
  // Where each graph came from, for messages: graph k is number k + 1 on
  // line k + 1 (a whole graph6 file, nauty-geng), except those listed here
  // by increasing index.
  struct origin {
    std::size_t index;
    std::int64_t number;
    long long line;
  };
  std::vector<origin> unusual_origins_;
  // Each graph's exact spectrum once computed: null before, and the two
  // markers while one thread computes it and after it failed.
  std::unique_ptr<std::atomic<std::int64_t*>[]> exact_;
  mutable std::atomic<std::size_t> exact_count_{0};
  mutable std::int64_t markers_[2] = {0, 0};
};

}  // namespace spectral::search

#endif
