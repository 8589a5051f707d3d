// The second phase of a split cospectral run: each rank owns the
// polynomials whose hash falls to it and receives their graphs from every
// rank, one all-to-all exchange per round of parts, so that a rank holds
// one part at a time; what it receives goes into buckets by hash, spilled
// to disk beyond --memory.  Each bucket is then grouped alone by the engine
// of commands/cospectral.h (equal keys share a bucket, so no class is ever
// split); rank 0 sums the counts and hands them, then the classes in the
// order of their first graph, to the sink.  The messages are stated in
// cospectral_messages.h.
#ifndef SPECTRAL_SEARCH_SPLIT_COSPECTRAL_H
#define SPECTRAL_SEARCH_SPLIT_COSPECTRAL_H

#include <functional>
#include <string>

#include "cluster/cluster.h"
#include "commands/cospectral.h"
#include "parts/run_request.h"

namespace spectral::search {

// part(i): this rank's i-th part as records, for i < rounds (empty where
// this rank has fewer parts); spills go to a directory under spill_parent,
// removed again however the call ends; the sink is called on rank 0 only.
// Whether the run is better answered by commands/cospectral_generated.h:
// --geng N of at most 10 vertices (its largest edge class, 1.1 million
// graphs, is held in memory at once) in one process, in one part, with
// nothing checkpointed, in a build with geng inside.
bool cospectral_in_memory(const run_request& chosen, const cluster& ranks);

void split_cospectral(const run_request& chosen, std::size_t rounds, const std::function<byte_buffer(std::size_t)>& part,
                      const cluster& ranks, const std::string& spill_parent, cospectral_sink& sink);

}  // namespace spectral::search

#endif
