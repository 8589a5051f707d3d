#include "commands/nearest.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "points/row_share.h"
#include "points/work_ranges.h"
#include "progress.h"

namespace spectral::search {

namespace {

// The graphs of one table, each rank taking every ranks-th task of the
// join and the nearest distances of its rows.
class table_candidates : public nearest_candidates {
 public:
  table_candidates(const search_points& table, const kd_index& index, int threads, const cluster& ranks,
                   long double floor)
      : table_(table), index_(index), threads_(threads), ranks_(ranks), share_{ranks.rank(), ranks.size()},
        floor_(floor) {}

  counts find(double radius, long double sure) override {
    std::atomic<std::uint64_t> left_out{0};
    const long double floor = floor_;
    held = pairs_within(table_, index_, radius, [floor, &left_out](long double d) {
      if (d > floor) return true;
      left_out.fetch_add(1, std::memory_order_relaxed);
      return false;
    }, share_, threads_, "nearest pairs");
    std::uint64_t surely_in = 0;
    for (const table_pair& p : held) surely_in += p.distance <= sure;
    // Every rank decides on the same totals, so all go round together.
    const std::vector<std::uint64_t> totals = sum_over_ranks(ranks_, {surely_in, held.size() + left_out.load()});
    return {totals[0], totals[1]};
  }

  double nearest_distance(std::uint64_t count) override {
    const row_share rows(table_.size(), share_);
    std::vector<double> mine(rows.count());
    spectral::console::progress_meter shown("nearest neighbours", mine.size());
    const std::vector<std::uint32_t> order = index_.search_order();
    for_each_range(threads_, mine.size(), 1024, [&](std::size_t first, std::size_t last, int) {
      for (std::size_t k = first; k < last; ++k) mine[k] = index_.nearest_other(order[rows.row(k)]);
    }, &shown);
    return least_over_ranks(std::move(mine), count, ranks_);
  }

  std::vector<table_pair> held;

 private:
  const search_points& table_;
  const kd_index& index_;
  int threads_;
  const cluster& ranks_;
  task_share share_;
  long double floor_;
};

std::uint64_t all_pairs(std::uint64_t graphs) { return graphs < 2 ? 0 : graphs * (graphs - 1) / 2; }

}  // namespace

std::uint64_t search_nearest(std::uint64_t k, std::uint64_t graphs, double slack, nearest_candidates& candidates,
                             double start) {
  const std::uint64_t every_pair = all_pairs(graphs);
  const std::uint64_t wanted = std::min(k, every_pair);
  if (wanted == 0) return 0;
  double r = start;
  bool estimated = false;
  for (;;) {
    // Only pairs surely within r + slack count: the others may miss closer
    // pairs outside the radius.
    const nearest_candidates::counts found = candidates.find(r + 2 * slack, static_cast<long double>(r) + slack);
    if (found.sure >= wanted || found.found == every_pair) return wanted;
    if (!estimated) {
      const double guess = candidates.nearest_distance(2 * wanted);
      estimated = true;
      if (guess > r) {
        r = guess;
        continue;
      }
    }
    r = r > 0 ? 2 * r : 1e-6;
  }
}

std::vector<table_pair> nearest_pairs(const search_points& table, const kd_index& index, const graph_names& names,
                                      std::uint64_t k, int threads, const cluster& ranks, long double floor) {
  table_candidates candidates(table, index, threads, ranks, floor);
  const double start = floor > 0 ? static_cast<double>(floor) : 0;
  const std::uint64_t wanted = search_nearest(k, table.size(), table.slack(), candidates, start);
  std::vector<table_pair> pairs = gathered(std::move(candidates.held), ranks);
  sort_pairs(pairs, names);
  // With a floor fewer than min(K, all pairs) may exist above it.
  if (pairs.size() > wanted) pairs.resize(static_cast<std::size_t>(wanted));
  return pairs;
}

spectral::layout::bytes nearest_values_bytes(const std::vector<double>& values) {
  spectral::layout::bytes bytes;
  bytes.reserve(values.size() * nearest_value_bytes);
  for (const double v : values) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    spectral::layout::append_uint64(bytes, bits);
  }
  return bytes;
}

std::vector<double> nearest_values_of(const spectral::layout::bytes& bytes) {
  std::vector<double> values(bytes.size() / nearest_value_bytes);
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::uint64_t bits = spectral::layout::get_uint64(bytes.data() + k * nearest_value_bytes);
    std::memcpy(&values[k], &bits, sizeof bits);
  }
  return values;
}

double least_over_ranks(std::vector<double> mine, std::uint64_t count, const cluster& ranks) {
  const std::size_t keep = static_cast<std::size_t>(std::min<std::uint64_t>(count, mine.size()));
  std::partial_sort(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(keep), mine.end());
  mine.resize(keep);
  std::vector<double> all;
  if (ranks.size() == 1) {
    all = std::move(mine);
  } else {
    for (const byte_buffer& theirs : ranks.all_gather(nearest_values_bytes(mine))) {
      const std::vector<double> values = nearest_values_of(theirs);
      all.insert(all.end(), values.begin(), values.end());
    }
  }
  std::sort(all.begin(), all.end());
  if (all.empty()) return 0;
  return count <= all.size() ? all[static_cast<std::size_t>(count) - 1] : all.back();
}

}  // namespace spectral::search
