// below D: every pair of graphs at exact distance d < D - 1e-11, the
// distance tools' "less than" query, nearest first.
#ifndef SPECTRAL_SEARCH_COMMANDS_BELOW_H
#define SPECTRAL_SEARCH_COMMANDS_BELOW_H

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "cluster/cluster.h"
#include "commands/bounded_pairs.h"
#include "commands/near_pairs.h"
#include "commands/question.h"
#include "input/graph_names.h"
#include "points/equal_spectra.h"
#include "points/kd_index.h"
#include "points/search_points.h"
#include "points/task_share.h"

namespace spectral::search {

// The pairs kept are those at d < below_bound(D): D less the tools'
// tolerance, the double 1e-11 widened to long double and the difference
// taken there.
long double below_bound(long double d);

// --min D: only pairs at d > above_bound(D), D plus the same tolerance (the
// tools' "greater than"); no_floor keeps every pair.
long double above_bound(long double d);
constexpr long double no_floor = -std::numeric_limits<long double>::infinity();

// Whether below keeps a pair at exact distance d: floor < d < bound, bound
// from below_bound and floor from above_bound (or no_floor).  The one rule
// of every below, in one pass or split.
inline bool kept_below(long double d, long double bound, long double floor) { return d < bound && d > floor; }

// The floor a question asks for: above_bound of --min, or no_floor.
inline long double floor_of(const question& chosen) {
  return chosen.min_given ? above_bound(chosen.min_distance) : no_floor;
}

// Calls take(pair, worker) for every pair (i, j), i < j, of share's tasks
// that the filter wants, at exact distance below bound and above floor
// (kept_below), worker being the thread that found it; in no order.  Every
// candidate lies within bound + slack in double.  label (if any) names the
// progress shown.
void for_pairs_below(const search_points& table, const kd_index& index, long double bound, long double floor,
                     int threads, task_share share, const pair_filter& wanted, const char* label,
                     const std::function<void(const table_pair&, int)>& take);

// below D over the groups of equal spectra of a table every rank holds
// (index: over the groups), each rank taking its share of the group
// pairs: on rank 0 every pair of graphs, in the order of pairs, to emit.
// The group pairs found are held until they are all in; when they would
// take more than memory_bytes the run is refused (a failure) before.
// With a floor (--min: above_bound(D)) only the pairs at d > floor: a
// pair within a group is at distance exactly 0, kept only when 0 > floor.
// Collective.
void below_pairs(const equal_spectra& groups, const kd_index& index, const graph_names& names, long double d,
                 int threads, const cluster& ranks, std::uint64_t memory_bytes,
                 const std::function<void(const table_pair&)>& emit, long double floor = no_floor);

// below D --count the same way: the number of pairs, on every rank, from
// the groups' sizes, holding no pair (the floor as for below_pairs).
std::uint64_t below_count(const equal_spectra& groups, const kd_index& index, long double d, int threads,
                          const cluster& ranks, long double floor = no_floor);

// Refuses a below listing whose pairs exceed --memory (a failure).
[[noreturn]] void refuse_memory();

// How many pairs (i, j), i < j, of a table's graphs that the filter wants
// lie at exact distance below bound and above floor: counted over the
// table's groups of equal spectra, holding no pair (with a filter, asking
// it of every pair of graphs a group pair stands for).
std::uint64_t count_below(const search_points& table, long double bound, int threads, const pair_filter& wanted,
                          const char* label = "pairs below", long double floor = no_floor);

}  // namespace spectral::search

#endif
