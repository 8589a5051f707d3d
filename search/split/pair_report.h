// The end of a split below or nearest: each rank has found pairs among a
// subset of the graphs (an edge class, a slice of a projection, meetings of
// parts), every pair on exactly one rank; rank 0 hands them (or their
// count) to the pair sink in the order of pairs (commands/pair_order.h),
// as one pass over the whole input would.
//
// nearest's pairs, at most K a rank, are gathered on rank 0 at once.  A
// below listing may hold far more pairs than memory: each rank's go into
// runs on its spill disk (pair_runs.h), and the ranks stream their merged
// runs to rank 0 a chunk at a time, which merges the streams as it writes.
// (A rank's spill directory is its local disk, which rank 0 cannot read,
// so the runs reach it over the ranks' exchanges, not as files.)
//
// A pair on its way to rank 0, back to back with the others, and in a run
// file:
//   distance  16 bytes  x87 slot
//   first     a graph label (label_bytes.h), the earlier graph
//   second    a graph label
//
// The stream of a below listing goes round by round: rank 0 names the
// ranks it wants pairs from, one byte a rank (1: send), to every rank; a
// rank named sends its next pairs, whole ones until they pass the chunk's
// size or it has none left, and nothing once it has sent its last.  Rank 0
// names a rank again once it has written every pair the rank sent, and
// writes a pair while every rank not ended has one waiting: the least.
#ifndef SPECTRAL_SEARCH_SPLIT_PAIR_REPORT_H
#define SPECTRAL_SEARCH_SPLIT_PAIR_REPORT_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "cluster/cluster.h"
#include "commands/near_pairs.h"
#include "parts/part_records.h"
#include "parts/run_request.h"
#include "split/pair_runs.h"
#include "split/part_observer.h"

namespace spectral::search {

namespace sent_pair_bytes {
constexpr std::size_t distance_offset = 0;
constexpr std::size_t first_offset = spectral::layout::slot_size;  // then the second after the first's form
static_assert(first_offset == 16, "a sent pair's labels follow its distance's 16 bytes");
}  // namespace sent_pair_bytes

void append_sent_pair(spectral::layout::bytes& out, const labelled_pair& p);
// The pair at `at`, its forms pointing into in; returns where the next one
// begins.  Throws spectral::error (a failure) for a pair cut short.
std::size_t read_sent_pair(const spectral::layout::bytes& in, std::size_t at, labelled_pair& p);
// The bytes of the pair at p, or 0 when the `available` bytes there do not
// hold all of it.
std::size_t whole_sent_pair(const unsigned char* p, std::size_t available);
// Every pair of the bytes (`expected` of them, if known), pointing into
// them: the bytes must outlive the pairs (hence no temporaries).
std::vector<labelled_pair> read_sent_pairs(const spectral::layout::bytes& in, std::size_t expected = 0);
std::vector<labelled_pair> read_sent_pairs(spectral::layout::bytes&& in, std::size_t expected = 0) = delete;

// Where a rank's runs of a below listing go (its spill directory), and
// who is told before they are merged (none: no one).
struct listing_spill {
  std::string dir;
  part_observer* observer = nullptr;
};

// The runs of a below listing on this rank, within --memory.
pair_runs runs_for(const run_request& chosen, const listing_spill& spill);

// Every rank's runs, finished here, to the sink on rank 0 in the order of
// pairs, a chunk of each rank's at a time.  Collective.
void write_pair_runs(const run_request& chosen, pair_runs& mine, const listing_spill& spill, const cluster& ranks,
                     pair_sink& sink);

// below D among the graphs this rank received (records of any parts, in
// any order), those pairs kept whose first graph in the canonical order
// this rank owns (empty: every pair), reported to rank 0.  Collective.
void report_pairs_below(const run_request& chosen, std::vector<byte_buffer> received,
                        const std::function<bool(const records::record&)>& owns_first, const cluster& ranks,
                        const listing_spill& spill, pair_sink& sink);

// nearest's pairs, a few graphs at a time: each batch's pairs appended to
// sent, then, collective, the `count` pairs of every rank handed on, at
// most `most` of them (below --count: the count alone).
void add_split_pairs(const run_request& chosen, const std::vector<records::record>& graphs,
                     const std::vector<table_pair>& pairs, spectral::layout::bytes& sent);
void write_split_pairs(const run_request& chosen, std::uint64_t count, const spectral::layout::bytes& sent,
                       std::uint64_t most, const cluster& ranks, pair_sink& sink);

}  // namespace spectral::search

#endif
