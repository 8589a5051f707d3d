// The second phase of a split nearest or neighbours whose spectra fit in
// what one rank may hold (beyond, they meet two parts at a time, see
// split_below_blocks.h and split_neighbours.h; below is split by edge class
// or by projection, the histogram by parts): every rank receives every
// part's spectra (one all-gather), puts them in the canonical order
// (split_order.h) and answers for its rows (pair_commands.h).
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
