/*
 * Answers below queries over a search table or over its groups of graphs with equal spectra. The
 * index is first asked, in double, for everything within a radius widened by the table's slack;
 * kept_below then decides on the long double distance. Counting adds into one slot per thread and
 * sums the slots after the search, while listing holds group pairs within a memory budget, gathers
 * them on the root and expands them there into pairs of graphs. Pairs inside one group are at
 * distance 0 and are settled apart from the search.
 */
#include "commands/below.h"

#include <limits>

#include "commands/bounded_pairs.h"
#include "commands/member_pairs.h"
#include "error.h"

namespace spectral::search {

namespace {

// The tools' tolerance, a double widened to long double.
const long double distance_tolerance = static_cast<long double>(1e-11);

task_share share_of(const cluster& ranks) { return {ranks.rank(), ranks.size()}; }

}  // namespace

// For D = 0.5 a pair at 0.5 - 5e-12 is left out, being within the tolerance of D; for D = 0 the
// bound is negative and no pair is kept.
long double below_bound(long double d) { return d - distance_tolerance; }

// A minimum of 0 gives the bound 1e-11, so pairs at distance 0 are dropped.
long double above_bound(long double d) { return d + distance_tolerance; }

void for_pairs_below(const search_points& table, const kd_index& index, long double bound, long double floor,
                     int threads, task_share share, const pair_filter& wanted, const char* label,
                     const std::function<void(const table_pair&, int)>& take) {
  // Narrowing the bound to double may round it down; the slack keeps the radius wide enough, and
  // what it lets in beyond the bound is dropped by kept_below.
  const double radius = static_cast<double>(bound) + table.slack();
  for_pairs_within(table, index, radius, [bound, floor](long double d) { return kept_below(d, bound, floor); }, share,
                   threads, label, wanted, take);
}

namespace {

// The group pairs of ranks' share below bound, refused past memory_bytes.
std::vector<table_pair> held_below(const equal_spectra& groups, const kd_index& index, long double bound,
                                   long double floor, int threads, task_share share, std::uint64_t memory_bytes) {
  bounded_pairs held(threads, memory_bytes, [](const char*) { refuse_memory(); }, "below");
  const double radius = static_cast<double>(bound) + groups.slack();
  for_pairs_within(groups, index, radius, [bound, floor](long double d) { return kept_below(d, bound, floor); }, share,
                   threads, "pairs below", {}, [&](const table_pair& p, int worker) { held.add(p, worker); });
  return held.take_all();
}

}  // namespace

std::uint64_t count_below(const search_points& table, long double bound, int threads, const pair_filter& wanted,
                          const char* label, long double floor) {
  const equal_spectra groups(table, threads);
  const kd_index index(groups);
  // The number of graph pairs a group pair stands for: groups of 3 and 4 graphs give 12, a group
  // of 3 with itself 3 * 2 / 2 = 3. A filter judges single graphs, so with one the sizes are not
  // enough.
  const auto weight = [&](std::size_t x, std::size_t y) -> std::uint64_t {
    if (wanted) return wanted_weight(groups, x, y, wanted);
    const std::uint64_t m = groups.group_size(x);
    return x == y ? m * (m - 1) / 2 : m * groups.group_size(y);
  };
  // One slot per worker, so the threads add without a lock.
  std::vector<std::uint64_t> found(static_cast<std::size_t>(threads), 0);
  const double radius = static_cast<double>(bound) + groups.slack();
  for_pairs_within(groups, index, radius, [bound, floor](long double e) { return kept_below(e, bound, floor); },
                   whole_work, threads, label, {}, [&](const table_pair& p, int worker) {
                     found[static_cast<std::size_t>(worker)] += weight(p.first, p.second);
                   });
  std::uint64_t count = 0;
  for (const std::uint64_t n : found) count += n;
  // The pairs within a group are at distance exactly 0.
  if (kept_below(0, bound, floor)) {
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (groups.group_size(g) > 1) count += weight(g, g);
    }
  }
  return count;
}

void refuse_memory() {
  throw spectral::error::failure(
      "below: the pairs found would take more memory than --memory allows; use --count, a smaller distance or a "
      "larger --memory");
}

void below_pairs(const equal_spectra& groups, const kd_index& index, const graph_names& names, long double d,
                 int threads, const cluster& ranks, std::uint64_t memory_bytes,
                 const std::function<void(const table_pair&)>& emit, long double floor) {
  const long double bound = below_bound(d);
  std::vector<table_pair> pairs =
      gathered(held_below(groups, index, bound, floor, threads, share_of(ranks), memory_bytes), ranks);
  // Returning any earlier would leave the root without this rank's part: gathered needs every
  // rank.
  if (!ranks.is_root()) return;
  // Each rank kept to the budget alone, but the joined list may pass it: two ranks holding 60%
  // each get here and are refused.
  if (pairs.size() > memory_bytes / held_pair_bytes) refuse_memory();
  // The pairs within a group are at distance exactly 0.
  expand_pairs(groups, std::move(pairs), kept_below(0, bound, floor), names, std::numeric_limits<std::uint64_t>::max(), emit);
}

std::uint64_t below_count(const equal_spectra& groups, const kd_index& index, long double d, int threads,
                          const cluster& ranks, long double floor) {
  const long double bound = below_bound(d);
  std::vector<std::uint64_t> found(static_cast<std::size_t>(threads), 0);
  const double radius = static_cast<double>(bound) + groups.slack();
  for_pairs_within(groups, index, radius, [bound, floor](long double e) { return kept_below(e, bound, floor); },
                   share_of(ranks), threads, "pairs below", {}, [&](const table_pair& p, int worker) {
                     found[static_cast<std::size_t>(worker)] += member_weight(groups, p);
                   });
  std::uint64_t mine = 0;
  for (const std::uint64_t n : found) mine += n;
  // Every rank holds all the groups, so the pairs within them are added once, after the sum; added
  // to mine they would count once per rank.
  return sum_over_ranks(ranks, {mine})[0] + (kept_below(0, bound, floor) ? groups.pairs_within_groups() : 0);
}

}  // namespace spectral::search
