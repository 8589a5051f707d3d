#include "commands/farthest.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "commands/band_pairs.h"
#include "commands/far_pairs.h"
#include "commands/member_pairs.h"

namespace spectral::search {

farthest_groups farthest_of(const equal_spectra& groups, std::uint64_t k, long double floor, int threads,
                            std::uint64_t memory_bytes, spectral::console::progress_board* board) {
  farthest_groups answer;
  if (k == 0) return answer;
  // Every pair at d >= L, and above the floor: at least k of them when L
  // is finite, else every pair above the floor.
  const long double least = farthest_estimate(groups, k, floor, threads, board);
  const long double below_least = std::nextafter(least, -std::numeric_limits<long double>::infinity());
  distance_band band;
  band.floor = std::isinf(least) ? floor : std::max(floor, below_least);
  answer.pairs = held_in_band(groups, band, threads, memory_bytes, "farthest", board);
  std::sort(answer.pairs.begin(), answer.pairs.end(),
            [](const table_pair& a, const table_pair& b) { return a.distance > b.distance; });
  std::uint64_t taken = 0;
  std::size_t at = 0;
  while (at < answer.pairs.size() && taken < k) taken += member_weight(groups, answer.pairs[at++]);
  if (taken >= k) {
    // The ties of the k-th.
    const long double kth = answer.pairs[at - 1].distance;
    while (at < answer.pairs.size() && answer.pairs[at].distance == kth) ++at;
    answer.pairs.resize(at);
    return answer;
  }
  // Fewer than k pairs above 0: the pairs within groups, all at 0, too.
  answer.with_groups = 0 > floor;
  return answer;
}

void farthest_pairs(const equal_spectra& groups, const graph_names& names, std::uint64_t k, long double floor,
                    int threads, std::uint64_t memory_bytes, const std::function<void(const table_pair&)>& emit,
                    spectral::console::progress_board* board) {
  farthest_groups answer = farthest_of(groups, k, floor, threads, memory_bytes, board);
  expand_pairs(groups, std::move(answer.pairs), answer.with_groups, names, std::numeric_limits<std::uint64_t>::max(),
               emit);
}

std::uint64_t farthest_count(const equal_spectra& groups, std::uint64_t k, long double floor, int threads,
                             std::uint64_t memory_bytes, spectral::console::progress_board* board) {
  const farthest_groups answer = farthest_of(groups, k, floor, threads, memory_bytes, board);
  std::uint64_t count = answer.with_groups ? groups.pairs_within_groups() : 0;
  for (const table_pair& p : answer.pairs) count += member_weight(groups, p);
  return count;
}

}  // namespace spectral::search
