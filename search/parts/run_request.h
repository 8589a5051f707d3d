// A run as the command line asks for it: the question, where its graphs
// come from, and how the run is split into parts, checkpointed and held
// within memory.  A request that cannot be carried out is refused with
// error::usage (exit status 1).
#ifndef SPECTRAL_SEARCH_PARTS_RUN_REQUEST_H
#define SPECTRAL_SEARCH_PARTS_RUN_REQUEST_H

#include <cstdint>
#include <string>
#include <vector>

#include "commands/question.h"
#include "error.h"
#include "input/graph_input.h"

namespace spectral::search {

struct run_request : question {
  input_format format = input_format::graph6;
  int threads = 2;
  // A run split into parts (split/run_in_parts.h).
  int parts = 0;              // --parts M; 0: one part per rank
  int part = -1;              // --part R/M: only part R, into the checkpoint
  std::string checkpoint;     // --checkpoint DIR
  int geng_order = 0;         // --geng N: the graphs from nauty-geng N
  std::vector<std::string> merge_dirs;  // merge DIR...: the finished parts
  // --memory MB: what a rank holds of others' data before it spills to disk.
  std::uint64_t memory_bytes = std::uint64_t{4} << 30;
  // mates and closest: --among FILE2 as the candidates ("" for geng).
  std::string among;
  // --keep-copies: isomorphic copies in the input read as other graphs,
  // not left out (input/graph_input.h).
  bool keep_copies = false;
};

// Whether the run is split into parts (or merges parts) rather than read
// and answered in one pass.
inline bool split_run(const run_request& chosen) {
  return chosen.parts > 0 || chosen.part >= 0 || !chosen.checkpoint.empty() || chosen.geng_order > 0 ||
         !chosen.merge_dirs.empty();
}

// The most parts a run may be split into.
constexpr int max_parts = 1000000;

}  // namespace spectral::search

#endif
