// The second phase of a split histogram: the pairs counted block by block,
// a block being one part's spectra, so that a rank holds two parts' spectra
// at a time (its own parts wait in memory up to --memory, or on its local
// disk), never every graph's.
//
// Each rank counts the pairs within and between its own parts; then, in
// rounds t = 1 .. P/2, rank r passes its parts one at a time to rank r + t
// (mod P), which counts them against each of its own.  Every pair of parts
// is met exactly once (at t = P/2 for even P only the lower rank of each
// couple counts), and the bins are summed over the ranks at the end: the
// same counts as one process over all graphs, since a count does not depend
// on how the pairs were grouped.
#ifndef SEARCH_SPLIT_HISTOGRAM_H
#define SEARCH_SPLIT_HISTOGRAM_H

#include <functional>
#include <vector>

#include "cluster.h"
#include "graph_names.h"
#include "options.h"

namespace spectral_search {

// mine: the parts this rank answers from; load(k) gives part k's records
// (as often as asked).
void split_histogram(const options& chosen, const std::vector<int>& mine, const std::function<byte_buffer(int)>& load,
                     const cluster& ranks, result_output& out);

}  // namespace spectral_search

#endif
