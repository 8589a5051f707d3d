// The pairs of graphs that pairs of groups of equal spectra stand for
// (points/equal_spectra.h), handed out one by one in the order of pairs
// without forming them all: nearest K takes the first K, below streams
// every one to its sink.
//
// Pairs of different distances never interleave, so the group pairs are
// taken one distance at a time.  Within a distance, each group pair (and
// each group, at 0) is a stream of its member pairs in order, and a heap
// merges the streams.  Group pairs of two single graphs are each one pair:
// they are sorted as they are and merged as one more stream.  The memory
// is that of the group pairs at one distance, and nothing per member pair.
#ifndef SPECTRAL_SEARCH_COMMANDS_MEMBER_PAIRS_H
#define SPECTRAL_SEARCH_COMMANDS_MEMBER_PAIRS_H

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "commands/near_pairs.h"
#include "input/graph_names.h"
#include "points/equal_spectra.h"

namespace spectral::search {

// How many pairs of graphs a pair of groups stands for.
inline std::uint64_t member_weight(const equal_spectra& groups, const table_pair& p) {
  return groups.group_size(p.first) * groups.group_size(p.second);
}

// Calls visit(i, j), i < j, for every pair of graphs (table indices) one
// of group x and one of group y stand for; x == y: two of the one group.
template <typename Visit>
void for_member_pairs(const equal_spectra& groups, std::size_t x, std::size_t y, Visit&& visit) {
  const std::uint32_t* a = groups.members(x);
  const std::uint32_t* b = groups.members(y);
  const std::size_t na = groups.group_size(x);
  const std::size_t nb = groups.group_size(y);
  for (std::size_t i = 0; i < na; ++i) {
    for (std::size_t j = x == y ? i + 1 : 0; j < nb; ++j) visit(std::min(a[i], b[j]), std::max(a[i], b[j]));
  }
}

// The pairs of graphs, one of group x and one of group y (x == y: two of
// one group), that the filter wants: a call for each, but no distance.
inline std::uint64_t wanted_weight(const equal_spectra& groups, std::size_t x, std::size_t y,
                                   const pair_filter& wanted) {
  std::uint64_t weight = 0;
  for_member_pairs(groups, x, y, [&](std::uint32_t i, std::uint32_t j) { weight += wanted(i, j); });
  return weight;
}

// The first `most` pairs of graphs, in the order of pairs, that the pairs
// of groups (first < second, in any order) stand for, and with
// with_groups the pairs within each group (at 0), each to emit as a pair
// of the table's graphs (first < second).
void expand_pairs(const equal_spectra& groups, std::vector<table_pair> group_pairs, bool with_groups,
                  const graph_names& names, std::uint64_t most, const std::function<void(const table_pair&)>& emit);

// Drops from pairs of groups every one at a distance beyond the least t
// such that `before` pairs (known to come first) and those at up to t make
// at least k: none it drops can be among the first k in the order of
// pairs.
void keep_first(std::vector<table_pair>& group_pairs, const equal_spectra& groups, std::uint64_t before,
                std::uint64_t k);

}  // namespace spectral::search

#endif
