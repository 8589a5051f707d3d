#include "points/screened_spectra.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>

#include "arithmetic/exact_spectrum.h"
#include "arithmetic/fast_spectrum.h"
#include "progress.h"
#include "points/spectra_table.h"
#include "points/work_ranges.h"

namespace spectral::search {

screened_spectra::screened_spectra(graph_input& input, matrix_kind kind, int threads, graph_names& names)
    : kind_(kind) {
  std::vector<input_graph> batch;
  std::vector<double> bounds;
  spectral::console::progress_meter shown(input.progress(), "spectra", 0);
  constexpr std::size_t batch_size = 8192;
  double largest_bound = 0;
  while (input.next_batch(batch, batch_size)) {
    int order = dimension_;
    for (const input_graph& g : batch) order = g.g.order > order ? g.g.order : order;
    if (order > dimension_) widen_rows(values_, count_, dimension_, order);
    values_.resize((count_ + batch.size()) * static_cast<std::size_t>(order), 0.0);
    bounds.assign(batch.size(), 0.0);
    for_each_range(threads, batch.size(), 64, [&](std::size_t first, std::size_t last, int) {
      for (std::size_t k = first; k < last; ++k) {
        bounds[k] = fast_spectrum(batch[k].g, kind, values_.data() + (count_ + k) * order);
      }
    });
    for (std::size_t k = 0; k < batch.size(); ++k) {
      largest_bound = std::max(largest_bound, bounds[k]);
      traces_.push_back(matrix_trace(batch[k].g, kind));
      const std::string form = graph6::encode(batch[k].g);
      forms_.insert(forms_.end(), form.begin(), form.end());
      form_ends_.push_back(forms_.size());
      numbers_.push_back(batch[k].number);
      lines_.push_back(batch[k].line);
      names.add(batch[k]);
    }
    count_ += batch.size();
    shown.update(count_);
  }
  // Two rows of at most dimension() coordinates each within its bound,
  // then the double sum's own rounding (spectra_table.h).
  slack_ = 2 * dimension_ * largest_bound + double_distance_slack;
  exact_ = std::make_unique<std::atomic<std::int64_t*>[]>(count_);
  for (std::size_t g = 0; g < count_; ++g) exact_[g].store(nullptr, std::memory_order_relaxed);
}

screened_spectra::~screened_spectra() {
  for (std::size_t g = 0; g < count_; ++g) {
    std::int64_t* row = exact_[g].load();
    if (row != &markers_[0] && row != &markers_[1]) delete[] row;
  }
}

std::int64_t screened_spectra::trace_ticks(std::size_t graph) const {
  return static_cast<std::int64_t>(traces_[graph]) * ticks_per_unit;
}

std::int64_t* screened_spectra::compute_exact(std::size_t g) const {
  const std::size_t begin = g == 0 ? 0 : form_ends_[g - 1];
  graph decoded;
  graph6::decode_line(std::string_view(forms_.data() + begin, form_ends_[g] - begin), decoded);
  auto row = std::make_unique<std::int64_t[]>(static_cast<std::size_t>(dimension_));
  std::fill_n(row.get(), dimension_, 0);
  try {
    exact_spectrum_ticks(decoded, kind_, row.get());
  } catch (const std::exception& error) {
    throw graph_failure(numbers_[g], lines_[g], error.what());
  }
  // The exact values must be ones a double row holds exactly, as in
  // spectra_table.
  for (int p = 0; p < decoded.order; ++p) {
    const double value = static_cast<double>(tick_value(row[p]));
    if (std::llround(value * static_cast<double>(ticks_per_unit)) != row[p]) {
      throw graph_failure(numbers_[g], 0, "an eigenvalue too large to be held exactly");
    }
  }
  ++exact_count_;
  return row.release();
}

const std::int64_t* screened_spectra::exact(std::size_t g) const {
  std::atomic<std::int64_t*>& slot = exact_[g];
  std::int64_t* const busy = &markers_[0];
  std::int64_t* const failed = &markers_[1];
  std::int64_t* row = slot.load(std::memory_order_acquire);
  if (row == nullptr && slot.compare_exchange_strong(row, busy, std::memory_order_acq_rel)) {
    try {
      row = compute_exact(g);
    } catch (...) {
      slot.store(failed, std::memory_order_release);
      throw;
    }
    slot.store(row, std::memory_order_release);
    return row;
  }
  // Another thread computes it: it takes a few microseconds.
  while ((row = slot.load(std::memory_order_acquire)) == busy) std::this_thread::yield();
  if (row == failed) {
    throw graph_failure(numbers_[g], 0, "its spectrum could not be computed");
  }
  return row;
}

long double screened_spectra::distance(std::size_t a, std::size_t b) const {
  return exact_distance(exact(a), exact(b), dimension_);
}

}  // namespace spectral::search
