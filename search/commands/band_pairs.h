// above D and between A B: every pair of graphs at exact distance
// d > D + 1e-11 (the distance tools' "larger than" query), or with
// A + 1e-11 < d < B - 1e-11 (their interval query), nearest first; and
// with --min M, only those at d > M + 1e-11 as well.  The tolerance is
// below.h's, applied by its above_bound and below_bound.
//
// above searches the far pairs (far_pairs.h), whose cost is that of the
// pairs it finds; between does too unless its interval begins below half
// the largest distance, where it searches the kd index within B as below
// does.  A listing holds the pairs of groups it finds, within --memory or
// refused; --count holds none.
#ifndef SPECTRAL_SEARCH_COMMANDS_BAND_PAIRS_H
#define SPECTRAL_SEARCH_COMMANDS_BAND_PAIRS_H

#include <cstdint>
#include <functional>

#include "commands/far_pairs.h"
#include "commands/near_pairs.h"
#include "input/graph_names.h"
#include "points/equal_spectra.h"
#include "progress_board.h"

namespace spectral::search {

// The band of above D, and of between A B, each with the floor of --min
// (no_floor without one).
distance_band above_band(long double d, long double floor);
distance_band between_band(long double a, long double b, long double floor);

// Every pair of graphs in the band, in the order of pairs, to emit; what
// names the command in a refusal past memory_bytes ("above").  Here and
// below, the passes are shown on `board` (null: nowhere).
void band_pairs(const equal_spectra& groups, const graph_names& names, const distance_band& band, int threads,
                std::uint64_t memory_bytes, const char* what, const std::function<void(const table_pair&)>& emit,
                spectral::console::progress_board* board = nullptr);

// How many pairs of graphs lie in the band, holding no pair.
std::uint64_t band_count(const equal_spectra& groups, const distance_band& band, int threads,
                         spectral::console::progress_board* board = nullptr);

// Holds the pairs of groups in the band, refused (a failure naming what)
// past memory_bytes.
std::vector<table_pair> held_in_band(const equal_spectra& groups, const distance_band& band, int threads,
                                     std::uint64_t memory_bytes, const char* what,
                                     spectral::console::progress_board* board = nullptr);

}  // namespace spectral::search

#endif
