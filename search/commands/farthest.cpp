#include "commands/farthest.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "commands/band_pairs.h"
#include "commands/bounded_pairs.h"
#include "commands/far_pairs.h"
#include "commands/member_pairs.h"

namespace spectral::search {

namespace {

using weight_of_pair = std::function<std::uint64_t(const table_pair&)>;

// Sorts pairs by distance, largest first, and cuts them to the k largest
// with the ties of the k-th (counting each by weight); returns whether
// they weigh k or more, else leaves them all.  No pair with fewer than k
// counted beyond it is cut: were it, the pairs before the k-th's last tie,
// all further than it, would weigh k or more.
bool cut_to_farthest(std::vector<table_pair>& pairs, std::uint64_t k, const weight_of_pair& weight) {
  std::sort(pairs.begin(), pairs.end(), [](const table_pair& a, const table_pair& b) { return a.distance > b.distance; });
  std::uint64_t taken = 0;
  std::size_t at = 0;
  while (at < pairs.size() && taken < k) taken += weight(pairs[at++]);
  if (taken < k) return false;
  const long double kth = pairs[at - 1].distance;
  while (at < pairs.size() && pairs[at].distance == kth) ++at;
  pairs.resize(at);
  return true;
}

// The pairs of groups a search finds, each thread holding its own
// (bounded_pairs) and cutting them to its k farthest with ties whenever
// they have doubled since the last cut (and reach some thousands, or what
// a thread's half of memory_bytes holds): a cut keeps every pair of the
// answer among them, so the threads hold about k pairs each, not every
// pair at d >= L.  Past memory_bytes of pairs held at once, refused.
// Pairs that weigh nothing are not held.
class farthest_kept {
 public:
  farthest_kept(int threads, std::uint64_t k, std::uint64_t memory_bytes, const weight_of_pair& weight)
      : k_(k),
        weight_(weight),
        held_(threads, memory_bytes, refuse_band_memory, "farthest"),
        next_cut_(static_cast<std::size_t>(threads),
                  std::max<std::uint64_t>(
                      2 * k, std::min<std::uint64_t>(4096, held_.most() / 2 / static_cast<std::uint64_t>(threads)))) {}

  void add(const table_pair& p, int worker) {
    if (weight_(p) == 0) return;
    held_.add(p, worker);
    std::uint64_t& next = next_cut_[static_cast<std::size_t>(worker)];
    if (held_.held_by(worker) < next) return;
    const std::size_t kept =
        held_.cut(worker, [&](std::vector<table_pair>& list) { cut_to_farthest(list, k_, weight_); });
    next = std::max<std::uint64_t>(next, 2 * kept);
  }

  std::vector<table_pair> take_all() { return held_.take_all(); }

 private:
  std::uint64_t k_;
  const weight_of_pair& weight_;
  bounded_pairs held_;
  std::vector<std::uint64_t> next_cut_;
};

}  // namespace

farthest_groups farthest_of(const equal_spectra& groups, std::uint64_t k, long double floor, int threads,
                            std::uint64_t memory_bytes, task_share share, const group_pair_weight& weight,
                            spectral::console::progress_board* board) {
  const weight_of_pair weight_of = [&](const table_pair& p) { return weight ? weight(p) : member_weight(groups, p); };
  farthest_groups answer;
  if (k == 0) return answer;
  // Every pair at d >= L, and above the floor: at least k of them when L
  // is finite, else every pair above the floor.
  const long double least = farthest_estimate(groups, k, floor, threads, board);
  const long double below_least = std::nextafter(least, -std::numeric_limits<long double>::infinity());
  distance_band band;
  band.floor = std::isinf(least) ? floor : std::max(floor, below_least);
  farthest_kept kept(threads, k, memory_bytes, weight_of);
  for_band_pairs(groups, band, threads, share, [&](const table_pair& p, int worker) { kept.add(p, worker); },
                 board);
  answer.pairs = kept.take_all();
  if (cut_to_farthest(answer.pairs, k, weight_of)) return answer;
  // Fewer than k pairs: every one at d >= L is the answer's.  With no L
  // (fewer than k pairs above 0 in all), the pairs within groups, all at
  // 0, too; with one (L > 0, the distance of two groups) they are not.
  answer.with_groups = std::isinf(least) && 0 > floor;
  return answer;
}

void farthest_pairs(const equal_spectra& groups, const graph_names& names, std::uint64_t k, long double floor,
                    int threads, std::uint64_t memory_bytes, const std::function<void(const table_pair&)>& emit,
                    spectral::console::progress_board* board) {
  farthest_groups answer = farthest_of(groups, k, floor, threads, memory_bytes, whole_work, {}, board);
  expand_pairs(groups, std::move(answer.pairs), answer.with_groups, names, std::numeric_limits<std::uint64_t>::max(),
               emit);
}

std::uint64_t farthest_count(const equal_spectra& groups, std::uint64_t k, long double floor, int threads,
                             std::uint64_t memory_bytes, spectral::console::progress_board* board) {
  const farthest_groups answer = farthest_of(groups, k, floor, threads, memory_bytes, whole_work, {}, board);
  std::uint64_t count = answer.with_groups ? groups.pairs_within_groups() : 0;
  for (const table_pair& p : answer.pairs) count += member_weight(groups, p);
  return count;
}

}  // namespace spectral::search
