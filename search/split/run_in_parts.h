// A run split into parts: under mpirun over its ranks, with --parts into
// more parts than ranks, with --checkpoint resumable, with --part one part
// at a time, and with merge the finished parts of such runs combined.
//
// The parts not yet in the checkpoint are handed out one at a time as ranks
// become free (a shared counter, cluster.h), so that a slow part holds up
// only its own rank.  Once every part is computed, the ranks answer the
// command together (cospectral.h, histogram.h, below_by_edges.h,
// below_by_projection.h, pairs_by_meetings.h, neighbours.h,
// pairs_on_every_rank.h), each from the parts it computed and its share of
// those the checkpoint held already, and rank 0 writes the same output,
// byte for byte, as one process reading the whole input, for every number
// of ranks and of parts and whichever rank computed which part.
#ifndef SPECTRAL_SEARCH_SPLIT_RUN_IN_PARTS_H
#define SPECTRAL_SEARCH_SPLIT_RUN_IN_PARTS_H

#include <string>

#include "cluster/cluster.h"
#include "commands/answer_sinks.h"
#include "input/graph_names.h"
#include "parts/input_pass.h"
#include "parts/run_request.h"
#include "split/part_observer.h"

namespace spectral::search {

struct split_settings {
  // Where a rank spills what outgrows --memory (its local disk: --spill,
  // else TMPDIR), into a directory of its own removed on every way out.
  std::string spill_dir = "/tmp";
  // Told of each rank's first part and of every part it records; none by
  // default.  Not owned.
  part_observer* observer = nullptr;
  // The rank's pass over the input file (parts/input_pass.h), which its
  // parts read through and the caller may keep for what the file held;
  // one of the run's own when null.  Not owned.
  input_pass* input = nullptr;
};

// Throws error::usage for a split the command line cannot have (standard
// input over several ranks, --part under mpirun), and spectral::error
// otherwise: a checkpoint that is not this run's, a file that cannot be
// read or written.  The answers go to sinks, on rank 0.
void run_split(run_request chosen, const cluster& ranks, const split_settings& settings, const answer_sinks& sinks);

}  // namespace spectral::search

#endif
