// The command line of spectral_search: one command with its argument, an
// input, and options that may stand anywhere among them.
#ifndef SEARCH_OPTIONS_H
#define SEARCH_OPTIONS_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "graph_input.h"
#include "matrix_kind.h"

namespace spectral_search {

enum class command { cospectral, below, nearest, neighbours, histogram };

enum class naming { number, graph6 };

struct options {
  command what = command::cospectral;
  long double distance = 0;   // below D, histogram WIDTH
  std::int64_t k = 0;         // nearest K
  matrix_kind matrix = matrix_kind::signless_laplacian;
  std::string input = "-";    // "-" for standard input
  input_format format = input_format::graph6;
  naming names = naming::number;
  bool list = false;          // cospectral --list
  bool count_only = false;    // below --count
  int threads = 2;
  bool help = false;
  // A run split into parts (see sharded_run.h).
  int parts = 0;              // --parts M; 0: one part per rank
  int part = -1;              // --part R/M: only part R, into the checkpoint
  std::string checkpoint;     // --checkpoint DIR
  int geng_order = 0;         // --geng N: the graphs from nauty-geng N
  std::vector<std::string> merge_dirs;  // merge DIR...: the finished parts
  // --memory MB: what a rank holds of others' data before it spills to disk.
  std::uint64_t memory_bytes = std::uint64_t{4} << 30;
};

// Whether the run is split into parts (or merges parts) rather than read
// and answered in one pass.
inline bool split_run(const options& chosen) {
  return chosen.parts > 0 || chosen.part >= 0 || !chosen.checkpoint.empty() || chosen.geng_order > 0 ||
         !chosen.merge_dirs.empty();
}

// A command line that cannot be used; the message says why.
class usage_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most parts a run may be split into.
constexpr int max_parts = 1000000;

options parse_options(int argc, const char* const* argv);

extern const char* const usage_text;

}  // namespace spectral_search

#endif
