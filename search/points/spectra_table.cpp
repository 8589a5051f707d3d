/*
 * Computes every spectrum exactly while reading the input and keeps it as rows of doubles with one
 * common width. Each batch is computed in parallel into ticks, then converted serially in input
 * order, and a coordinate is accepted only if its double rounds back to the same tick. Distances
 * and traces can therefore work on integer ticks, without returning to the graphs. append adds a
 * single ready spectrum under the same check.
 */
#include "points/spectra_table.h"

#include <stdexcept>
#include <string>

#include "progress.h"
#include "points/work_ranges.h"

namespace spectral::search {

// Lays the rows out again at the new stride with zeros at their ends, and updates the caller's
// dimension too, so the two stay in step.
void widen_rows(std::vector<double>& values, std::size_t count, int& dimension, int wider) {
  std::vector<double> widened(count * static_cast<std::size_t>(wider), 0.0);
  for (std::size_t g = 0; g < count; ++g) {
    for (int p = 0; p < dimension; ++p) widened[g * wider + p] = values[g * dimension + p];
  }
  values = std::move(widened);
  dimension = wider;
}

spectra_table::spectra_table(graph_input& input, matrix_kind kind, int threads, graph_names& names) {
  std::vector<input_graph> batch;
  std::vector<std::int64_t> ticks;
  spectral::console::progress_meter shown(input.progress(), "spectra", 0);
  constexpr std::size_t batch_size = 8192;
  while (input.next_batch(batch, batch_size)) {
    int order = dimension_;
    for (const input_graph& g : batch) order = g.g.order > order ? g.g.order : order;
    if (order > dimension_) widen_rows(values_, count_, dimension_, order);
    ticks.assign(batch.size() * static_cast<std::size_t>(order), 0);
    for_each_range(threads, batch.size(), 64, [&](std::size_t first, std::size_t last, int) {
      for (std::size_t k = first; k < last; ++k) {
        try {
          exact_spectrum_ticks(batch[k].g, kind, ticks.data() + k * order);
        } catch (const std::exception& error) {
          // Rethrown with the graph's number and line, which the spectrum routine is not given.
          throw graph_failure(batch[k].number, batch[k].line, error.what());
        }
      }
    });
    values_.resize((count_ + batch.size()) * static_cast<std::size_t>(order), 0.0);
    for (std::size_t k = 0; k < batch.size(); ++k) {
      double* row = values_.data() + (count_ + k) * order;
      double abs_sum = 0;
      for (int p = 0; p < order; ++p) {
        const std::int64_t t = ticks[k * order + p];
        row[p] = static_cast<double>(tick_value(t));
        // Multiplying back and rounding must give t again: 1.5 gives 1500000000000 ticks. Large
        // values fail once doubles lie too far apart to tell neighbouring ticks apart.
        if (std::llround(row[p] * static_cast<double>(ticks_per_unit)) != t) {
          throw graph_failure(batch[k].number, 0, "an eigenvalue too large to be held exactly");
        }
        abs_sum += std::fabs(row[p]);
      }
      if (abs_sum > largest_abs_sum_) largest_abs_sum_ = abs_sum;
      names.add(batch[k]);
    }
    count_ += batch.size();
    shown.update(count_);
  }
}

void spectra_table::append(const std::int64_t* ticks, int order, std::int64_t number) {
  // The width does not grow here, so dimension_ must already cover the order; a narrower spectrum
  // is padded, order 3 in width 5 ending in two zeros.
  if (order > dimension_) throw error::failure("a spectrum wider than its table");
  values_.resize((count_ + 1) * static_cast<std::size_t>(dimension_), 0.0);
  double* row = values_.data() + count_ * static_cast<std::size_t>(dimension_);
  double abs_sum = 0;
  for (int p = 0; p < order; ++p) {
    row[p] = static_cast<double>(tick_value(ticks[p]));
    if (std::llround(row[p] * static_cast<double>(ticks_per_unit)) != ticks[p]) {
      throw graph_failure(number, 0, "an eigenvalue too large to be held exactly");
    }
    abs_sum += std::fabs(row[p]);
  }
  if (abs_sum > largest_abs_sum_) largest_abs_sum_ = abs_sum;
  ++count_;
}

std::int64_t spectra_table::trace_ticks(std::size_t graph) const {
  std::int64_t sum = 0;
  // Summed as integers, so no rounding enters, and padding adds nothing.
  for (int p = 0; p < dimension_; ++p) sum += ticks(graph, p);
  return sum;
}

// The rows carry no error of their own to bound, so only the rounding of the double distance is
// left, whatever the input.
double spectra_table::slack() const { return double_distance_slack; }

long double spectra_table::distance(std::size_t a, std::size_t b) const {
  // Local buffers let threads call this at once; dimension_ must not exceed max_order.
  std::int64_t x[max_order];
  std::int64_t y[max_order];
  for (int p = 0; p < dimension_; ++p) {
    x[p] = ticks(a, p);
    y[p] = ticks(b, p);
  }
  return exact_distance(x, y, dimension_);
}

}  // namespace spectral::search
