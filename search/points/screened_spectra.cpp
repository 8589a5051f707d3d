/*
 * Builds a table of approximate spectra batch by batch, then answers exact distances on demand.
 * The constructor computes a batch's doubles in parallel, stores them serially as floats or
 * doubles, and packs each graph so that its spectrum can be computed again. Once the input ends it
 * fixes the slack and sets up one atomic slot per graph. From then on distance goes through exact,
 * which fills a slot at its first use and shares the row between threads until the destructor
 * frees it.
 */
#include "points/screened_spectra.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

#include "arithmetic/exact_spectrum.h"
#include "arithmetic/fast_spectrum.h"
#include "progress.h"
#include "points/spectra_table.h"
#include "points/work_ranges.h"

namespace spectral::search {

// The lambda holds input by reference, which is enough because next is called only while the
// constructor runs.
screened_spectra::screened_spectra(graph_input& input, matrix_kind kind, int threads, graph_names& names)
    : screened_spectra([&input](std::vector<input_graph>& batch, std::size_t most) { return input.next_batch(batch, most); },
                       input.progress(), kind, threads, names) {}

screened_spectra::screened_spectra(const graph_batches& next, spectral::console::progress_board* progress,
                                   matrix_kind kind, int threads, graph_names& names, rows_in precision)
    : kind_(kind), doubles_(precision == rows_in::doubles) {
  std::vector<input_graph> batch;
  std::vector<double> bounds;
  std::vector<double> values;
  spectral::console::progress_meter shown(progress, "spectra", 0);
  constexpr std::size_t batch_size = 8192;
  double largest_bound = 0;
  double largest_abs_sum = 0;
  while (next(batch, batch_size)) {
    int order = dimension_;
    for (const input_graph& g : batch) order = g.g.order > order ? g.g.order : order;
    // Rows already stored are widened before the batch is computed, so that old and new rows share
    // one stride, width, in the resizes and indexing below.
    if (order > dimension_) widen_rows(order);
    const std::size_t width = static_cast<std::size_t>(order);
    values.assign(batch.size() * width, 0.0);
    bounds.assign(batch.size(), 0.0);
    // Each k writes only bounds[k] and its own width values, so the threads share no element. The
    // zeros assigned above remain as padding for graphs of smaller order.
    for_each_range(threads, batch.size(), 64, [&](std::size_t first, std::size_t last, int) {
      for (std::size_t k = first; k < last; ++k) bounds[k] = fast_spectrum(batch[k].g, kind, values.data() + k * width);
    });
    if (doubles_) {
      double_rows_.resize((count_ + batch.size()) * width, 0.0);
    } else {
      rows_.resize((count_ + batch.size()) * width, 0.0f);
    }
    // This part is serial because traces_, graphs_ and names grow by appending: graph count_ + k
    // must land at the same index in each.
    for (std::size_t k = 0; k < batch.size(); ++k) {
      double abs_sum = 0;
      for (std::size_t p = 0; p < width; ++p) {
        const double x = values[k * width + p];
        abs_sum += std::fabs(x);
        if (doubles_) {
          double_rows_[(count_ + k) * width + p] = x;
        } else {
          rows_[(count_ + k) * width + p] = static_cast<float>(x);
        }
      }
      largest_abs_sum = std::max(largest_abs_sum, abs_sum);
      largest_bound = std::max(largest_bound, bounds[k]);
      traces_.push_back(matrix_trace(batch[k].g, kind));
      graphs_.add(batch[k].g);
      const std::size_t index = count_ + k;
      const auto usual = static_cast<std::int64_t>(index) + 1;
      if (batch[k].number != usual || batch[k].line != usual) {
        unusual_origins_.push_back({index, batch[k].number, batch[k].line});
      }
      names.add(batch[k]);
    }
    count_ += batch.size();
    shown.update(count_);
  }
  // Two rows of at most dimension() coordinates each within its bound,
  // then the double sum's own rounding (spectra_table.h), then, for float
  // rows, the floats' (screened_spectra.h; abs_sum, summed in double, is within n 2^-53 of
  // its value, which the 1.01 covers).
  slack_ = 2 * dimension_ * largest_bound + double_distance_slack;
  if (!doubles_) slack_ += 1.01 * std::ldexp(largest_abs_sum, -23) + std::ldexp(1.0, -140);
  // Allocated only now that count_ is final, since atomics cannot be moved into a larger array
  // later.
  exact_ = std::make_unique<std::atomic<std::int64_t*>[]>(count_);
  for (std::size_t g = 0; g < count_; ++g) exact_[g].store(nullptr, std::memory_order_relaxed);
}

screened_spectra::~screened_spectra() {
  for (std::size_t g = 0; g < count_; ++g) {
    std::int64_t* row = exact_[g].load();
    // The two markers are members, not heap rows, so they must not be deleted; a slot still null
    // is harmless to delete[].
    if (row != &markers_[0] && row != &markers_[1]) delete[] row;
  }
}

namespace {

// Row g moves from g * from to g * to, so the rows are copied into a new array: going from 2 to 3
// coordinates, row 1 moves from offset 2 to 3 and gains a zero.
template <typename value>
void widen(std::vector<value>& rows, std::size_t count, int from, int to) {
  std::vector<value> widened(count * static_cast<std::size_t>(to), value(0));
  for (std::size_t g = 0; g < count; ++g) {
    for (int p = 0; p < from; ++p) widened[g * to + p] = rows[g * from + p];
  }
  rows = std::move(widened);
}

}  // namespace

void screened_spectra::widen_rows(int wider) {
  if (doubles_) {
    widen(double_rows_, count_, dimension_, wider);
  } else {
    widen(rows_, count_, dimension_, wider);
  }
  // Set last, as widen needs the old width to find the rows.
  dimension_ = wider;
}

std::int64_t screened_spectra::trace_ticks(std::size_t graph) const {
  // Widened to 64 bits before multiplying: at 10^12 ticks a unit, even a trace of 1 overflows 32
  // bits.
  return static_cast<std::int64_t>(traces_[graph]) * ticks_per_unit;
}

std::int64_t screened_spectra::number(std::size_t g) const {
  // Finds the first exception at or after g; if that is not g itself, the graph has the usual
  // number g + 1.
  const auto at = std::lower_bound(unusual_origins_.begin(), unusual_origins_.end(), g,
                                   [](const origin& o, std::size_t k) { return o.index < k; });
  return at != unusual_origins_.end() && at->index == g ? at->number : static_cast<std::int64_t>(g) + 1;
}

long long screened_spectra::line(std::size_t g) const {
  const auto at = std::lower_bound(unusual_origins_.begin(), unusual_origins_.end(), g,
                                   [](const origin& o, std::size_t k) { return o.index < k; });
  return at != unusual_origins_.end() && at->index == g ? at->line : static_cast<long long>(g) + 1;
}

// Returns a new array that the caller owns. Until release the unique_ptr holds it, so a throw on
// the way frees it. Coordinates past the graph's order are zero, as in the padded rows.
std::int64_t* screened_spectra::compute_exact(std::size_t g) const {
  const graph decoded = graphs_.at(g);
  auto row = std::make_unique<std::int64_t[]>(static_cast<std::size_t>(dimension_));
  std::fill_n(row.get(), dimension_, 0);
  try {
    exact_spectrum_ticks(decoded, kind_, row.get());
  } catch (const std::exception& error) {
    throw graph_failure(number(g), line(g), error.what());
  }
  // The exact values must be ones a double row holds exactly, as in
  // spectra_table.
  for (int p = 0; p < decoded.order; ++p) {
    const double value = static_cast<double>(tick_value(row[p]));
    if (std::llround(value * static_cast<double>(ticks_per_unit)) != row[p]) {
      throw graph_failure(number(g), 0, "an eigenvalue too large to be held exactly");
    }
  }
  ++exact_count_;
  return row.release();
}

// A slot goes from null to busy, then to a row or to failed, and never back, so a returned pointer
// stays valid as long as the table. The thread that fails rethrows the original error; others get
// the general one below, and the computation is not tried again.
const std::int64_t* screened_spectra::exact(std::size_t g) const {
  std::atomic<std::int64_t*>& slot = exact_[g];
  std::int64_t* const busy = &markers_[0];
  std::int64_t* const failed = &markers_[1];
  std::int64_t* row = slot.load(std::memory_order_acquire);
  // Only one thread can swap null for busy. One that loses the race goes on to the wait loop
  // below.
  if (row == nullptr && slot.compare_exchange_strong(row, busy, std::memory_order_acq_rel)) {
    try {
      row = compute_exact(g);
    } catch (...) {
      // Must be stored before rethrowing, or threads waiting on busy would spin forever.
      slot.store(failed, std::memory_order_release);
      throw;
    }
    // The release store pairs with the acquire loads, so a thread that sees the pointer also sees
    // the finished row.
    slot.store(row, std::memory_order_release);
    return row;
  }
  // Another thread computes it: it takes a few microseconds.
  while ((row = slot.load(std::memory_order_acquire)) == busy) std::this_thread::yield();
  if (row == failed) {
    throw graph_failure(number(g), 0, "its spectrum could not be computed");
  }
  return row;
}

long double screened_spectra::distance(std::size_t a, std::size_t b) const {
  return exact_distance(exact(a), exact(b), dimension_);
}

}  // namespace spectral::search
