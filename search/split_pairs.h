// The second phase of a split nearest (below is split by edge class or by
// projection instead, the histogram and neighbours by blocks):
// every rank receives every part's spectra (one all-gather), puts them in
// the canonical order (split_order.h) and answers for its rows
// (pair_commands.h).  Each rank holds all the spectra: 8 bytes per
// eigenvalue per graph, as one process would.
#ifndef SEARCH_SPLIT_PAIRS_H
#define SEARCH_SPLIT_PAIRS_H

#include <vector>

#include "cluster.h"
#include "graph_names.h"
#include "options.h"
#include "part_records.h"
#include "spectra_table.h"

namespace spectral_search {

// The spectra of records in canonical order, and their names (graphs from
// nauty-geng numbered by their place in that order).
spectra_table table_of(const std::vector<records::record>& graphs, bool from_geng, graph_names& names);

void split_pair_command(const options& chosen, std::vector<byte_buffer> parts, const cluster& ranks,
                        result_output& out);

}  // namespace spectral_search

#endif
