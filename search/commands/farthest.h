// farthest K: the pairs of graphs at the K largest exact distances, every
// pair tied with the K-th listed too (all pairs, with fewer), nearest
// first as below lists; with --min M only pairs at d > M + 1e-11.
//
// A first sweep takes, for every sign vector, a few of its top and bottom
// points (far_pairs.h: farthest_estimate): their pairs, on their exact
// distances, give a distance L that at least K pairs reach.  Every pair at
// d >= L is then found by the far sweep and held (within --memory), and
// the K largest with their ties kept.
#ifndef SPECTRAL_SEARCH_COMMANDS_FARTHEST_H
#define SPECTRAL_SEARCH_COMMANDS_FARTHEST_H

#include <cstdint>
#include <functional>
#include <vector>

#include "commands/near_pairs.h"
#include "input/graph_names.h"
#include "points/equal_spectra.h"
#include "progress_board.h"

namespace spectral::search {

// The pairs of groups of the answer, and whether it takes the pairs within
// groups (at 0) as well: only when all the pairs above 0 are fewer than K.
struct farthest_groups {
  std::vector<table_pair> pairs;
  bool with_groups = false;
};
farthest_groups farthest_of(const equal_spectra& groups, std::uint64_t k, long double floor, int threads,
                            std::uint64_t memory_bytes, spectral::console::progress_board* board = nullptr);

// The answer's pairs of graphs, in the order of pairs, to emit.
void farthest_pairs(const equal_spectra& groups, const graph_names& names, std::uint64_t k, long double floor,
                    int threads, std::uint64_t memory_bytes, const std::function<void(const table_pair&)>& emit,
                    spectral::console::progress_board* board = nullptr);

// How many pairs of graphs the answer lists.
std::uint64_t farthest_count(const equal_spectra& groups, std::uint64_t k, long double floor, int threads,
                             std::uint64_t memory_bytes, spectral::console::progress_board* board = nullptr);

}  // namespace spectral::search

#endif
