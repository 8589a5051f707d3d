// above D, farthest K and between A B split over the ranks of a run in
// parts, with the output of one pass over the whole input, byte for byte.
//
// The far pairs are searched table by table, a table being the graphs of
// some parts in canonical order (parts/canonical_order.h), a filter of the
// pairs it answers for and a share of its work:
//   - while every rank may hold every part's spectra (half of --memory),
//     one table of them all on every rank, no filter, each rank taking its
//     share {rank, ranks} of the far search's tasks (commands/far_pairs.h:
//     the blocks of sign vectors, a pair taken at its canonical vector
//     alone; or the first groups of the pairs where every pair is
//     examined; or the kd join's tasks where between is searched near);
//   - beyond, the meetings of parts two at a time (parts/part_meetings.h),
//     a table of the two parts (split/meeting_graphs.h), the pairs with one
//     graph in each part kept, all of them for a part met alone; a meeting
//     is the whole work of the rank it is met on.
// No pair of graphs is lost or counted twice.  One table: the shares of
// the ranks take every pair of groups once between them (far_pairs.h,
// band_pairs.h), and a pair of groups stands for each of its pairs of
// graphs once (points/equal_spectra.h); the pairs within groups, at 0,
// are taken by rank 0's share alone.  Meetings: every two parts meet on
// exactly one rank and every part alone on one, so a pair of graphs of
// parts a != b is kept at the meeting of a and b only (the filter), and a
// pair within part a at a's meeting alone only; within a meeting's table
// it is found once as above (the meeting takes its groups' pairs at 0
// through the same filter).
//
// above D and between A B: each rank's pairs of the band (commands/
// band_pairs.h) go into runs on its spill disk and stream to rank 0 in the
// order of pairs (split/pair_report.h), as a split below's do: that order
// is total, so the output is one pass's however the pairs were found.
// With --count each rank counts its pairs and rank 0 writes the sum.
//
// farthest K in two rounds.  First, each table's own answer
// (commands/farthest.h: farthest_of over its share, each pair of groups
// weighted by the pairs of graphs of the filter), and each rank keeps of
// all its tables' pairs the K largest distances with the ties of the K-th:
// every pair p of the whole answer has fewer than K pairs beyond it in
// all, so in its table and on its rank, and is kept (farthest_of's proof).
// The ranks exchange what they kept, distances with their numbers of
// pairs; every rank then finds the K-th largest distance kth among them
// all, the same on every rank.  That is the whole answer's K-th: what was
// kept is distinct pairs of graphs, so its K-th is at most the whole
// answer's, and it holds every pair at d >= the whole answer's K-th, at
// least K of them.  Then the answer is every pair at d >= kth above the
// floor, listed or counted as above lists them (the band d > kth less one
// unit in the last place); with fewer than K pairs above the floor in all,
// every pair above the floor, the pairs at 0 with them where 0 is above
// it: one pass's answer (commands/farthest.h), in below's order.
//
// What a rank tells the others after the first round, back to back, a
// kept distance each:
//   distance  16 bytes  x87 slot
//   pairs      8 bytes  little-endian uint64, the pairs of graphs at it
#ifndef SPECTRAL_SEARCH_SPLIT_FAR_ANSWERS_H
#define SPECTRAL_SEARCH_SPLIT_FAR_ANSWERS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "byte_layout.h"
#include "cluster/cluster.h"
#include "commands/near_pairs.h"
#include "parts/run_request.h"
#include "split/pair_report.h"

namespace spectral::search {

namespace kept_distance_bytes {
constexpr std::size_t distance_offset = 0;
constexpr std::size_t pairs_offset = spectral::layout::slot_size;
constexpr std::size_t size = pairs_offset + 8;
static_assert(size == 24, "a kept distance is its x87 slot and a uint64");
}  // namespace kept_distance_bytes

// A distance and the pairs of graphs at it.
using kept_distance = std::pair<long double, std::uint64_t>;

spectral::layout::bytes kept_distances_bytes(const std::vector<kept_distance>& kept);
std::vector<kept_distance> read_kept_distances(const spectral::layout::bytes& in);

// Cuts kept down to its K largest distances with the ties of the K-th
// (all of them when they stand for fewer than K pairs), largest first.
void keep_farthest(std::vector<kept_distance>& kept, std::uint64_t k);

// mine: the parts this rank answers from; load(k) gives part k's records
// (as often as asked); whole: every rank may hold every part's spectra.
// A listing's runs go to spill (pair_report.h).  Collective.
void split_far_pairs(const run_request& chosen, const std::vector<int>& mine,
                     const std::function<byte_buffer(int)>& load, bool whole, const cluster& ranks,
                     const listing_spill& spill, pair_sink& sink);

}  // namespace spectral::search

#endif
