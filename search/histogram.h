// The histogram command: the number of pairs whose exact distance falls in
// each bin [k WIDTH, (k+1) WIDTH), over all N(N-1)/2 pairs, nothing stored
// per pair.
//
// Output: "key: value" lines (file, kind, records, records_text, width, and how
// many pairs were decided on the exact distance), then one line per bin
// from 0 to the last non-empty one, "low high count", low and high the
// bin's edges k WIDTH and (k+1) WIDTH: the lines distribution_bins writes,
// which plot_distribution draws (see README.md).
#ifndef SEARCH_HISTOGRAM_H
#define SEARCH_HISTOGRAM_H

#include "cluster.h"
#include "graph_names.h"
#include "options.h"
#include "spectra_table.h"

namespace spectral_search {

// Each rank counts the pairs of its rows (row_share.h); rank 0 writes the
// sum.
void run_histogram(const options& chosen, const spectra_table& table, int threads, const cluster& ranks,
                   result_output& out);

}  // namespace spectral_search

#endif
