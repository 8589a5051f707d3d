// nearest K: the K pairs of least exact distance (all pairs, with fewer),
// nearest first.
//
// The search widens a radius until the pairs within it surely hold the K
// nearest.  If at least 2K graphs have their nearest other graph within r
// (in double), at least K distinct pairs lie within r, since a pair is
// some graph's nearest for at most its two graphs; the K-th least exact
// distance is then at most r + slack, and every pair up to it lies within
// r + 2 slack in double.  So: a first round at r = 0 (the slack only: from
// 9 vertices on the cospectral pairs alone often fill K, and a radius that
// small is far cheaper than a nearest-neighbour query for every graph);
// then r the 2K-th least nearest distance (estimated from a sample of the
// graphs when there are many: a round that falls short only doubles r);
// then r doubled until K pairs (or all of them) are in.
#ifndef SPECTRAL_SEARCH_COMMANDS_NEAREST_H
#define SPECTRAL_SEARCH_COMMANDS_NEAREST_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "byte_layout.h"
#include "cluster/cluster.h"
#include "commands/near_pairs.h"
#include "input/graph_names.h"
#include "points/equal_spectra.h"
#include "points/kd_index.h"
#include "points/search_points.h"

namespace spectral::search {

// Where nearest looks for its pairs: the graphs of one table, or parts of
// a split run met two at a time.  Both calls are collective.
class nearest_candidates {
 public:
  struct counts {
    std::uint64_t sure = 0;   // pairs at exact distance <= the sure bound
    std::uint64_t found = 0;  // pairs found
  };
  virtual ~nearest_candidates() = default;
  // Finds every pair within radius in double and holds them in place of
  // those found before; returns the counts over every rank.
  virtual counts find(double radius, long double sure) = 0;
  // The count-th least double distance from a graph to its nearest other
  // graph over all graphs (the largest of them, with fewer graphs), or an
  // estimate of it.
  virtual double nearest_distance(std::uint64_t count) = 0;
};

// The radius search above over `graphs` graphs whose tables keep `slack`:
// when it returns, the pairs the candidates hold include the first K in
// the order of pairs.  Returns how many the answer has: min(K, all pairs).
// With --min the candidates leave out the pairs at or below the floor
// (counting them in `found`, so that all pairs met still ends the search),
// and with a floor above 0 the first round takes the estimate (at least
// the floor): no pair nearer is wanted.
std::uint64_t search_nearest(std::uint64_t k, std::uint64_t graphs, double slack, nearest_candidates& candidates,
                             double start = 0);

// nearest K over the groups of equal spectra of a table every rank holds
// (index: over the groups), each rank taking its share of the group pairs:
// on rank 0 the answer, in the order of pairs, to emit.  Each round counts
// the pairs of graphs a group pair stands for, and a rank holds only the
// group pairs that may be among the K first (member_pairs.h: keep_first).
// With a floor (--min: above_bound(D)) only the pairs at d > floor: the
// pairs within a group, at 0, only when 0 > floor.  Collective.
void nearest_pairs(const equal_spectra& groups, const kd_index& index, const graph_names& names, std::uint64_t k,
                   int threads, const cluster& ranks, const std::function<void(const table_pair&)>& emit,
                   long double floor = -std::numeric_limits<long double>::infinity());

// The count-th least of every rank's values (the largest of them, with
// fewer), on every rank; 0 with none.  Each rank sends its `count` least
// values, each a double's bits as a little-endian uint64 (8 bytes a value,
// no header): the count-th least of all is among them.  Collective.
double least_over_ranks(std::vector<double> mine, std::uint64_t count, const cluster& ranks);
constexpr std::size_t nearest_value_bytes = 8;
spectral::layout::bytes nearest_values_bytes(const std::vector<double>& values);
std::vector<double> nearest_values_of(const spectral::layout::bytes& bytes);

}  // namespace spectral::search

#endif
