// A run split into parts: under mpirun over its ranks, with --parts into
// more parts than ranks, with --checkpoint resumable, with --part one part
// at a time, and with merge the finished parts of such runs combined.
//
// Part k belongs to rank k mod P.  Each rank computes its parts (or loads
// those its checkpoint already holds), then the ranks answer the command
// together (split_cospectral.h, split_pairs.h) and rank 0 writes the same
// output, byte for byte, as one process reading the whole input, for every
// number of ranks and of parts.
#ifndef SEARCH_SPLIT_RUN_H
#define SEARCH_SPLIT_RUN_H

#include <string>

#include "cluster.h"
#include "graph_names.h"
#include "options.h"

namespace spectral_search {

struct split_settings {
  // For the tests of resumption: a rank kills itself (SIGKILL) once it has
  // recorded this many parts; 0 never.
  int kill_after_parts = 0;
  int kill_rank = -1;  // the rank that does; -1 every rank
  // Where a rank spills what outgrows --memory (its local disk: TMPDIR).
  std::string spill_dir = "/tmp";
};

// Throws usage_error for a split the command line cannot have (standard
// input over several ranks, --part under mpirun), checkpoint::checkpoint_error
// for a checkpoint that is not this run's, and std::runtime_error otherwise.
void run_split(options chosen, const cluster& ranks, const split_settings& settings, result_output& out);

}  // namespace spectral_search

#endif
