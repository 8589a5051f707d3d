// The pairs of groups of equal spectra (points/equal_spectra.h) far apart:
// every pair inside a band of distances, found from the extreme points of
// the projections onto the sign vectors (projection_sweep.h) without
// forming all pairs, each decided on its exact distance.
//
// For a band floor T, a pair at d > T is, at its canonical vector t, a
// point a whose projection exceeds the least by more than T - margin (a
// top point of t), a point b whose projection the largest exceeds by as
// much (a bottom point), and a - b gap above T - margin.  So for each t
// the top and bottom points are gathered, sorted, and their pairs taken
// while the gap stays above the threshold; a pair is kept only at its
// canonical vector, so each is met once.  What one t costs is its pairs
// with a gap past the threshold: pairs at d > T - 2 margin, so a floor near
// the largest distance costs little.  Where the sweep would cost more
// than every pair (few points of a high order, or a floor so low that the
// tops and bottoms make more pairs than there are), every pair is examined
// instead, screened in double.
#ifndef SPECTRAL_SEARCH_COMMANDS_FAR_PAIRS_H
#define SPECTRAL_SEARCH_COMMANDS_FAR_PAIRS_H

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "commands/near_pairs.h"
#include "points/equal_spectra.h"
#include "progress_board.h"

namespace spectral::search {

constexpr long double no_ceiling() { return std::numeric_limits<long double>::infinity(); }

// The distances floor < d < ceiling.
struct distance_band {
  long double floor = -std::numeric_limits<long double>::infinity();
  long double ceiling = no_ceiling();
  bool holds(long double d) const { return d > floor && d < ceiling; }
};

// Calls take(pair, worker) once for every pair of groups (first < second)
// whose exact distance the band holds, worker 0 .. threads - 1.  The pairs
// within a group (at 0) are not among them.  Each sweep of the sign vectors
// (or the pairs compared, where the sweep does not apply) is a pass shown
// on `board`, as in the other functions here (null: nowhere).
void for_pairs_in_band(const equal_spectra& groups, const distance_band& band, int threads,
                       const std::function<void(const table_pair&, int)>& take,
                       spectral::console::progress_board* board = nullptr);

// The largest computed projection gap over the sign vectors: within the
// margin of the largest distance between two groups (0 for fewer than two
// groups; every pair examined in double where the sweep does not apply).
double largest_gap(const equal_spectra& groups, int threads, spectral::console::progress_board* board = nullptr);

// A distance L such that the pairs of graphs at exact distance d >= L and
// d > floor are at least k, found from the pairs of each sign vector's
// top and bottom points (a few, as k needs); -infinity when those pairs
// are fewer than k.
long double farthest_estimate(const equal_spectra& groups, std::uint64_t k, long double floor, int threads,
                              spectral::console::progress_board* board = nullptr);

}  // namespace spectral::search

#endif
