// The second phase of a split histogram: the pairs counted block by block,
// a block being one part's spectra, so that a rank holds two parts' spectra
// at a time (its own parts wait in memory up to --memory, or on its local
// disk), never every graph's.
//
// Every pair of parts meets once on some rank (part_meetings.h), which
// counts the pairs between them (or within a part met alone); the bins are
// summed over the ranks at the end: the same counts as one process over
// all graphs, since a count does not depend on how the pairs were grouped.
#ifndef SPECTRAL_SEARCH_SPLIT_HISTOGRAM_H
#define SPECTRAL_SEARCH_SPLIT_HISTOGRAM_H

#include <functional>
#include <vector>

#include "cluster/cluster.h"
#include "input/graph_names.h"
#include "parts/run_request.h"

namespace spectral::search {

// mine: the parts this rank answers from; load(k) gives part k's records
// (as often as asked).
void split_histogram(const run_request& chosen, const std::vector<int>& mine, const std::function<byte_buffer(int)>& load,
                     const cluster& ranks, result_output& out);

}  // namespace spectral::search

#endif
