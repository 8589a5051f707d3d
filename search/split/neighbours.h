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
// process finds it over all graphs, and the least over all meetings, with
// every graph at it, is the answer over all graphs.
// Rank 0 then merges the ranks' answers in the canonical order
// (split_order.h), a bounded number of lines from each rank at a time.
#ifndef SPECTRAL_SEARCH_SPLIT_NEIGHBOURS_H
#define SPECTRAL_SEARCH_SPLIT_NEIGHBOURS_H

#include <functional>
#include <vector>

#include "cluster/cluster.h"
#include "input/graph_names.h"
#include "parts/run_request.h"

namespace spectral::search {

// mine: the parts this rank answers from; load(k) gives part k's records
// (as often as asked).
void split_neighbours(const run_request& chosen, const std::vector<int>& mine,
                      const std::function<byte_buffer(int)>& load, const cluster& ranks, result_output& out);

}  // namespace spectral::search

#endif
