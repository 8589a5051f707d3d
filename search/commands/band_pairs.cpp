/*
 * Lists or counts the pairs of graphs whose distance lies in a band. for_band_pairs chooses
 * between the far sweep and a kd index search, and hands each pair of groups to a callback with
 * the number of the worker that found it. band_count only adds up weights, while held_in_band
 * stores the pairs, which band_pairs then expands from groups to graphs. Workers write to slots of
 * their own, merged once the search is over.
 */
#include "commands/band_pairs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "commands/below.h"
#include "commands/member_pairs.h"
#include "error.h"
#include "points/kd_index.h"

namespace spectral::search {

namespace {

// The refusal of a listing past --memory, in below's words.
[[noreturn]] void refuse_band_memory(const char* what) {
  const std::string remedy = std::strcmp(what, "farthest") == 0 ? "a smaller K"
                             : std::strcmp(what, "between") == 0 ? "--count, a narrower interval"
                                                                 : "--count, a larger distance";
  throw spectral::error::failure(std::string(what) +
                                 ": the pairs found would take more memory than --memory allows; use " + remedy +
                                 " or a larger --memory");
}

// Whether the band is searched near, as below searches: a bounded band
// that begins below half the largest distance, where the far sweep would
// meet most pairs.
bool searched_near(const equal_spectra& groups, const distance_band& band, int threads,
                   spectral::console::progress_board* board) {
  // An infinite ceiling gives no search radius, and returning here also spares the largest_gap
  // call. With a largest distance of 10, a bounded band from 3 is searched near, one from 6 far.
  if (std::isinf(band.ceiling)) return false;
  return band.floor < largest_gap(groups, threads, board) / 2;
}

void for_band_pairs(const equal_spectra& groups, const distance_band& band, int threads,
                    const std::function<void(const table_pair&, int)>& take, spectral::console::progress_board* board) {
  if (!searched_near(groups, band, threads, board)) {
    for_pairs_in_band(groups, band, threads, take, board);
    return;
  }
  kd_index index(groups);
  index.count_into(board);
  // The radius is the ceiling widened by the groups' slack; band.holds, passed along, applies the
  // band itself, its floor included.
  const double radius = static_cast<double>(band.ceiling) + groups.slack();
  for_pairs_within(groups, index, radius, [&band](long double d) { return band.holds(d); }, whole_work, threads,
                   "pairs between", {}, take);
}

}  // namespace

// The larger lower bound wins, so both conditions hold: D = 2 with a floor of 3 starts the band at
// 3.
distance_band above_band(long double d, long double floor) { return {std::max(above_bound(d), floor), no_ceiling()}; }

distance_band between_band(long double a, long double b, long double floor) {
  return {std::max(above_bound(a), floor), below_bound(b)};
}

std::vector<table_pair> held_in_band(const equal_spectra& groups, const distance_band& band, int threads,
                                     std::uint64_t memory_bytes, const char* what,
                                     spectral::console::progress_board* board) {
  const std::uint64_t most = memory_bytes / held_pair_bytes;
  std::atomic<std::uint64_t> held{0};
  std::vector<std::vector<table_pair>> parts(static_cast<std::size_t>(threads));
  for_band_pairs(groups, band, threads, [&](const table_pair& p, int worker) {
    // fetch_add returns the count before this pair, so with most = 3 the fourth pair is refused.
    // Relaxed order is enough, as the counter guards no other data.
    if (held.fetch_add(1, std::memory_order_relaxed) >= most) refuse_band_memory(what);
    parts[static_cast<std::size_t>(worker)].push_back(p);
  }, board);
  std::vector<table_pair> all;
  all.reserve(held.load());
  for (std::vector<table_pair>& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
    // Swapping with an empty vector gives the part's storage back at once, where clear() would
    // keep its capacity.
    std::vector<table_pair>().swap(part);
  }
  return all;
}

// Nothing is emitted until the whole search has ended, so a refusal for memory comes before the
// first pair of output.
void band_pairs(const equal_spectra& groups, const graph_names& names, const distance_band& band, int threads,
                std::uint64_t memory_bytes, const char* what, const std::function<void(const table_pair&)>& emit,
                spectral::console::progress_board* board) {
  std::vector<table_pair> pairs = held_in_band(groups, band, threads, memory_bytes, what, board);
  // The pairs within a group are at distance exactly 0.
  expand_pairs(groups, std::move(pairs), band.holds(0), names, std::numeric_limits<std::uint64_t>::max(), emit);
}

std::uint64_t band_count(const equal_spectra& groups, const distance_band& band, int threads,
                         spectral::console::progress_board* board) {
  std::vector<std::uint64_t> found(static_cast<std::size_t>(threads), 0);
  for_band_pairs(groups, band, threads, [&](const table_pair& p, int worker) {
    found[static_cast<std::size_t>(worker)] += member_weight(groups, p);
  }, board);
  // The search yields pairs of different groups, so those inside a group are added here, once,
  // when the band takes in 0.
  std::uint64_t count = band.holds(0) ? groups.pairs_within_groups() : 0;
  for (const std::uint64_t n : found) count += n;
  return count;
}

}  // namespace spectral::search
