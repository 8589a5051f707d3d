#include "commands/nearest.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "commands/member_pairs.h"
#include "points/row_share.h"
#include "points/work_ranges.h"
#include "progress.h"

namespace spectral::search {

namespace {

// The groups of one table, each rank taking every ranks-th task of the
// join and the nearest distances of its share of the groups.
class table_candidates : public nearest_candidates {
 public:
  table_candidates(const equal_spectra& groups, const kd_index& index, std::uint64_t wanted, int threads,
                   const cluster& ranks, long double floor)
      : groups_(groups), index_(index), wanted_(wanted), threads_(threads), ranks_(ranks),
        share_{ranks.rank(), ranks.size()}, floor_(floor) {}

  // The pairs within groups, at 0, that are above the floor.
  std::uint64_t within_above_floor() const { return 0 > floor_ ? groups_.pairs_within_groups() : 0; }

  counts find(double radius, long double sure) override {
    const std::size_t workers = static_cast<std::size_t>(threads_);
    std::vector<std::vector<table_pair>> kept(workers);
    std::vector<std::size_t> limit(workers, first_limit);
    std::vector<counts> seen(workers);
    const std::uint64_t within = within_above_floor();
    const long double floor = floor_;
    for_pairs_within(groups_, index_, radius, [](long double) { return true; }, share_, threads_, "nearest pairs", {},
                     [&](const table_pair& p, int worker) {
                       const std::size_t w = static_cast<std::size_t>(worker);
                       const std::uint64_t weight = member_weight(groups_, p);
                       seen[w].found += weight;
                       // Those at or below the floor are met (all pairs
                       // met ends the search) but never kept.
                       if (p.distance <= floor) return;
                       if (p.distance <= sure) seen[w].sure += weight;
                       kept[w].push_back(p);
                       if (kept[w].size() < limit[w]) return;
                       keep_first(kept[w], groups_, within, wanted_);
                       limit[w] = std::max(first_limit, 2 * kept[w].size());
                     });
    held.clear();
    std::uint64_t surely_in = 0;
    std::uint64_t found = 0;
    for (std::size_t w = 0; w < workers; ++w) {
      held.insert(held.end(), kept[w].begin(), kept[w].end());
      std::vector<table_pair>().swap(kept[w]);
      surely_in += seen[w].sure;
      found += seen[w].found;
    }
    keep_first(held, groups_, within, wanted_);
    // Every rank decides on the same totals, so all go round together;
    // the pairs within groups lie at 0, surely in (when above the floor),
    // and all met.
    const std::vector<std::uint64_t> totals = sum_over_ranks(ranks_, {surely_in, found});
    return {totals[0] + within, totals[1] + groups_.pairs_within_groups()};
  }

  // With many more groups than count, only every stride-th group of the
  // search order is asked for its nearest other, and the estimate is the
  // (count / stride)-th least of theirs: the least nearest distances of a
  // sample spread evenly over the classes stand for those of all, and
  // the search only needs an estimate (search_nearest widens the radius
  // until the pairs surely in suffice, whatever it started from).  At 10
  // vertices this asks 64 count groups, not 12 million.
  double nearest_distance(std::uint64_t count) override {
    const std::size_t stride = sample_stride(count);
    const row_share rows((groups_.size() + stride - 1) / stride, share_);
    std::vector<double> mine(rows.count());
    spectral::console::progress_meter shown(index_.progress(), "nearest neighbours", mine.size());
    const std::vector<std::uint32_t> order = index_.search_order();
    count = (count + stride - 1) / stride;
    // With a floor of 0 or more the pairs within a group (at 0) are not
    // wanted: each graph counts at its nearest other group, and only when
    // that lies above the floor (the radius search then starts near the
    // first pairs wanted, not at the floor).
    const bool floored = !(0 > floor_);
    for_each_range(threads_, mine.size(), 1024, [&](std::size_t first, std::size_t last, int) {
      for (std::size_t k = first; k < last; ++k) {
        const std::uint32_t g = order[rows.row(k) * stride];
        mine[k] = groups_.group_size(g) > 1 && !floored ? 0.0 : index_.nearest_other(g);
      }
    }, &shown);
    // Every graph of a group has its nearest other at 0, or with a floor
    // at the group's nearest other group.
    for (std::size_t k = 0, held_rows = mine.size(); k < held_rows; ++k) {
      const std::uint64_t m = groups_.group_size(order[rows.row(k) * stride]);
      const double nearest = floored ? mine[k] : 0.0;
      if (m > 1) mine.insert(mine.end(), static_cast<std::size_t>(std::min(m, count) - 1), nearest);
    }
    if (floored) {
      const long double floor = floor_;
      mine.erase(std::remove_if(mine.begin(), mine.end(), [floor](double d) { return !(d > floor); }), mine.end());
    }
    return least_over_ranks(std::move(mine), count, ranks_);
  }

  std::vector<table_pair> held;

 private:
  // 1 (every group) unless there are at least twice sampled_per_count *
  // count groups.
  std::size_t sample_stride(std::uint64_t count) const {
    const std::uint64_t sample = sampled_per_count * std::max<std::uint64_t>(count, 1);
    return groups_.size() >= 2 * sample ? static_cast<std::size_t>(groups_.size() / sample) : 1;
  }
  static constexpr std::uint64_t sampled_per_count = 64;

  // A worker's group pairs are cut down to those that may count once
  // there are this many, and again at twice as many as were left.
  static constexpr std::size_t first_limit = 1 << 16;

  const equal_spectra& groups_;
  const kd_index& index_;
  std::uint64_t wanted_;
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
  if (start > 0) {
    // A floor: no pair at or below it is wanted, so the first round starts
    // at the estimate (the candidates leave the floor's pairs out of it).
    r = std::max(start, candidates.nearest_distance(2 * wanted));
    estimated = true;
  }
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

void nearest_pairs(const equal_spectra& groups, const kd_index& index, const graph_names& names, std::uint64_t k,
                   int threads, const cluster& ranks, const std::function<void(const table_pair&)>& emit,
                   long double floor) {
  const std::uint64_t wanted = std::min(k, all_pairs(groups.graphs()));
  table_candidates candidates(groups, index, wanted, threads, ranks, floor);
  const double start = floor > 0 ? static_cast<double>(floor) : 0;
  search_nearest(k, groups.graphs(), groups.slack(), candidates, start);
  std::vector<table_pair> pairs = gathered(std::move(candidates.held), ranks);
  if (!ranks.is_root()) return;
  keep_first(pairs, groups, candidates.within_above_floor(), wanted);
  // With a floor fewer than `wanted` pairs may lie above it: all of them.
  expand_pairs(groups, std::move(pairs), 0 > floor, names, wanted, emit);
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
