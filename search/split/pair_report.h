// The end of a split below: each rank has found pairs among a subset of the
// graphs (an edge class, a range of a projection), every pair on exactly
// one rank; rank 0 gathers them and writes them (or their count) in the
// single pass's order.
#ifndef SPECTRAL_SEARCH_SPLIT_PAIR_REPORT_H
#define SPECTRAL_SEARCH_SPLIT_PAIR_REPORT_H

#include <cstdint>
#include <vector>

#include "cluster/cluster.h"
#include "input/graph_names.h"
#include "parts/run_request.h"
#include "commands/pair_commands.h"
#include "parts/part_records.h"

namespace spectral::search {

// pairs index graphs, this rank's records in canonical order (split_order.h),
// the table the pairs were found in; collective.
void report_split_pairs(const run_request& chosen, const std::vector<records::record>& graphs,
                        const std::vector<table_pair>& pairs, const cluster& ranks, result_output& out);

// The same in two steps, for pairs found a few graphs at a time: each
// batch's pairs appended to sent (nothing under --count), then, collective,
// the `count` pairs of every rank written, at most `most` of them.
void add_split_pairs(const run_request& chosen, const std::vector<records::record>& graphs,
                     const std::vector<table_pair>& pairs, byte_buffer& sent);
void write_split_pairs(const run_request& chosen, std::uint64_t count, const byte_buffer& sent, std::uint64_t most,
                       const cluster& ranks, result_output& out);

}  // namespace spectral::search

#endif
