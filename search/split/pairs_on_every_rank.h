// The second phase of a split nearest or neighbours whose spectra fit in
// what one rank may hold (beyond, they meet two parts at a time, see
// pairs_by_meetings.h and neighbours.h; below is split by edge class or by
// projection, the histogram by parts): every rank receives every part's
// spectra (one all-gather), puts them in the canonical order
// (canonical_order.h) and answers its share (commands/table_answers.h).
#ifndef SPECTRAL_SEARCH_SPLIT_PAIRS_ON_EVERY_RANK_H
#define SPECTRAL_SEARCH_SPLIT_PAIRS_ON_EVERY_RANK_H

#include <vector>

#include "cluster/cluster.h"
#include "commands/answer_sinks.h"
#include "input/graph_names.h"
#include "parts/run_request.h"
#include "parts/part_records.h"
#include "points/spectra_table.h"

namespace spectral::search {

// The spectra of records in canonical order, and their names (graphs from
// nauty-geng numbered by their place in that order).
spectra_table table_of(const std::vector<records::record>& graphs, bool from_geng, graph_names& names);

// Every record of the blocks in canonical order (stable: records the order
// cannot tell apart keep the blocks' order); they point into the blocks.
// what names the blocks in a failure (parts/part_records.h).
std::vector<records::record> records_in_canonical_order(const std::vector<byte_buffer>& blocks, const char* what,
                                                        bool from_geng);

// Every rank's parts' records, on every rank (one all-gather; with one
// rank, the parts as they are).  Collective.
std::vector<byte_buffer> every_ranks_parts(std::vector<byte_buffer> parts, const cluster& ranks);

void split_pair_command(const run_request& chosen, std::vector<byte_buffer> parts, const cluster& ranks,
                        const answer_sinks& sinks);

}  // namespace spectral::search

#endif
