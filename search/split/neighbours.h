// The second phase of a split neighbours: every graph's nearest other
// graph(s) found block by block, a block being one part's spectra, so that
// a rank holds its own graphs' answers and two parts' spectra at a time
// (its own parts wait in memory up to --memory, or on its local disk),
// never every graph's spectrum.
//
// Each rank meets each of its own parts with every part (part_meetings.h,
// every way).  A meeting of parts a and b searches a kd-tree over both for
// the graphs of a (and of b, when b is the rank's own too): the least exact
// distance from g over a and b, and every graph at it, is found as one
// process finds it over all graphs (commands/neighbours.h), and the least
// over all meetings, with every graph at it, is the answer over all graphs
// (with --min, the least above the floor in each meeting, and so over all).
// Rank 0 then merges the ranks' answers in the canonical order
// (canonical_order.h), a bounded number of lines from each rank at a time,
// and hands them to the sink.
//
// What the ranks send rank 0, each field little-endian:
//   an answer   distance 16 bytes (x87 slot), the number of mates m (int32,
//               4 bytes), the graph's label (label_bytes.h), then the m
//               mates' labels in the order of graphs
//   an extreme  distance 16 bytes, then the graph's label; no bytes for a
//               rank whose graphs have no mates
//   the merge   rank 0 asks with one byte a rank (1: send your next
//               answers), every rank at once; a rank asked sends one byte
//               (1: these are its last) and its next answers
#ifndef SPECTRAL_SEARCH_SPLIT_NEIGHBOURS_H
#define SPECTRAL_SEARCH_SPLIT_NEIGHBOURS_H

#include <cstddef>
#include <functional>
#include <vector>

#include "byte_layout.h"
#include "cluster/cluster.h"
#include "commands/neighbours.h"
#include "parts/run_request.h"
#include "split/label_bytes.h"

namespace spectral::search {

// A graph's answer as rank 0 writes it: the least exact distance and every
// graph at it, in the order of graphs.
struct answer_line {
  kept_label graph;
  long double distance = 0;
  std::vector<kept_label> mates;
};

namespace answer_line_bytes {
constexpr std::size_t distance_offset = 0;
constexpr std::size_t mates_offset = spectral::layout::slot_size;
constexpr std::size_t graph_offset = mates_offset + 4;  // then the mates' labels
}  // namespace answer_line_bytes

void append_answer_line(spectral::layout::bytes& out, const answer_line& line);
// Reads the answer at `at`; returns where the next one begins.
std::size_t read_answer_line(const spectral::layout::bytes& in, std::size_t at, answer_line& line);

spectral::layout::bytes extreme_bytes(const nearest_extremes::extreme& e);
// The extreme of the bytes, its graph's form pointing into them.
nearest_extremes::extreme read_extreme(const spectral::layout::bytes& in);

// mine: the parts this rank answers from; load(k) gives part k's records
// (as often as asked).
void split_neighbours(const run_request& chosen, const std::vector<int>& mine,
                      const std::function<byte_buffer(int)>& load, const cluster& ranks, neighbour_sink& sink);

}  // namespace spectral::search

#endif
