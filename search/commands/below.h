// below D: every pair of graphs at exact distance d < D - 1e-11, the
// distance tools' "less than" query, nearest first.
#ifndef SPECTRAL_SEARCH_COMMANDS_BELOW_H
#define SPECTRAL_SEARCH_COMMANDS_BELOW_H

#include <cstdint>
#include <limits>
#include <vector>

#include "cluster/cluster.h"
#include "commands/near_pairs.h"
#include "input/graph_names.h"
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

// Every pair (i, j), i < j, of share's tasks that the filter wants, at
// exact distance below bound and above floor; unsorted.  Every candidate lies within
// bound + slack in double.  label (if any) names the progress shown.
std::vector<table_pair> pairs_below(const search_points& table, const kd_index& index, long double bound, int threads,
                                    task_share share = whole_work, const pair_filter& wanted = {},
                                    const char* label = "pairs below", long double floor = no_floor);

// below D over a table every rank holds, each rank taking its share of
// the pairs: on rank 0 every pair, in the order of pairs (an empty list
// elsewhere).  Collective.
std::vector<table_pair> below_pairs(const search_points& table, const kd_index& index, const graph_names& names,
                                    long double d, int threads, const cluster& ranks, long double floor = no_floor);

// below D --count the same way: the number of pairs, on every rank.
std::uint64_t below_count(const search_points& table, const kd_index& index, long double d, int threads,
                          const cluster& ranks, long double floor = no_floor);

}  // namespace spectral::search

#endif
