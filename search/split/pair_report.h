// The end of a split below or nearest: each rank has found pairs among a
// subset of the graphs (an edge class, a slice of a projection, meetings of
// parts), every pair on exactly one rank; rank 0 gathers them and hands
// them (or their count) to the pair sink in the order of pairs
// (commands/pair_order.h), as one pass over the whole input would.
//
// A pair on its way to rank 0, back to back with the others:
//   distance  16 bytes  x87 slot
//   first     a graph label (label_bytes.h), the earlier graph
//   second    a graph label
#ifndef SPECTRAL_SEARCH_SPLIT_PAIR_REPORT_H
#define SPECTRAL_SEARCH_SPLIT_PAIR_REPORT_H

#include <cstdint>
#include <functional>
#include <vector>

#include "byte_layout.h"
#include "cluster/cluster.h"
#include "commands/near_pairs.h"
#include "parts/part_records.h"
#include "parts/run_request.h"

namespace spectral::search {

namespace sent_pair_bytes {
constexpr std::size_t distance_offset = 0;
constexpr std::size_t first_offset = spectral::layout::slot_size;  // then the second after the first's form
}  // namespace sent_pair_bytes

void append_sent_pair(spectral::layout::bytes& out, const labelled_pair& p);
// Every pair of the bytes, pointing into them: the bytes must outlive the
// pairs (hence no temporaries).
std::vector<labelled_pair> read_sent_pairs(const spectral::layout::bytes& in);
std::vector<labelled_pair> read_sent_pairs(spectral::layout::bytes&& in) = delete;

// pairs index graphs, this rank's records in canonical order
// (canonical_order.h), the table the pairs were found in; collective.
void report_split_pairs(const run_request& chosen, const std::vector<records::record>& graphs,
                        const std::vector<table_pair>& pairs, const cluster& ranks, pair_sink& sink);

// below D among the graphs this rank received (records of any parts, in
// any order), those pairs kept whose first graph in the canonical order
// this rank owns (empty: every pair), reported to rank 0.  Collective.
void report_pairs_below(const run_request& chosen, const std::vector<byte_buffer>& received,
                        const std::function<bool(const records::record&)>& owns_first, const cluster& ranks,
                        pair_sink& sink);

// The same in two steps, for pairs found a few graphs at a time: each
// batch's pairs appended to sent (nothing under --count), then, collective,
// the `count` pairs of every rank handed on, at most `most` of them.
void add_split_pairs(const run_request& chosen, const std::vector<records::record>& graphs,
                     const std::vector<table_pair>& pairs, spectral::layout::bytes& sent);
void write_split_pairs(const run_request& chosen, std::uint64_t count, const spectral::layout::bytes& sent,
                       std::uint64_t most, const cluster& ranks, pair_sink& sink);

}  // namespace spectral::search

#endif
