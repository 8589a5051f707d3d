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
#include "points/task_share.h"
#include "progress_board.h"

namespace spectral::search {

// The pairs of groups of the answer, and whether it takes the pairs within
// groups (at 0) as well: only when all the pairs above 0 are fewer than K.
struct farthest_groups {
  std::vector<table_pair> pairs;
  bool with_groups = false;
};

// How many of the pairs a pair of groups stands for are counted (empty:
// all of them, member_weight).
using group_pair_weight = std::function<std::uint64_t(const table_pair&)>;

// The answer over share's tasks (far_pairs.h) of the pairs, each counted
// by weight: the K largest of those pairs with the ties of the K-th, found
// among those at d >= L, L from farthest_estimate over every pair.  When
// the shares and weights of several calls count every pair of graphs once
// between them, their answers together hold every pair of the whole
// answer: such a pair p has fewer than K counted pairs beyond it in all,
// so in its own share too; and d(p) >= L, as at least K pairs lie at
// d >= L, which the whole answer's K-th cannot exceed.
farthest_groups farthest_of(const equal_spectra& groups, std::uint64_t k, long double floor, int threads,
                            std::uint64_t memory_bytes, task_share share = whole_work,
                            const group_pair_weight& weight = {},
                            spectral::console::progress_board* board = nullptr);

// The answer's pairs of graphs, in the order of pairs, to emit.
void farthest_pairs(const equal_spectra& groups, const graph_names& names, std::uint64_t k, long double floor,
                    int threads, std::uint64_t memory_bytes, const std::function<void(const table_pair&)>& emit,
                    spectral::console::progress_board* board = nullptr);

// How many pairs of graphs the answer lists.
std::uint64_t farthest_count(const equal_spectra& groups, std::uint64_t k, long double floor, int threads,
                             std::uint64_t memory_bytes, spectral::console::progress_board* board = nullptr);

}  // namespace spectral::search

#endif
