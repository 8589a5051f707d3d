// cospectral over every graph on n vertices, made by the geng inside the
// process (input/geng_in_process.h) rather than read: the same counts and,
// with --list, the same classes in the same order as a run in parts of
// `--geng n` (each class by graph6 form, the classes by their first).
//
// Where the polynomial tells the number of edges (A: the coefficient of
// x^(n-2) is -m; L and Q: the trace is 2m; AC holds A's polynomial), two
// mates always have the same number of edges, so each edge class
// (`geng n m:m`) is decided alone, in memory, one after the other.  Within
// a class, each thread runs geng on shares of it (res/mod) and puts every
// key into one of `threads` partitions by its hash; equal keys share a
// partition, so the partitions are grouped on their own, in parallel.
// The answers do not depend on the number of threads.
#ifndef SPECTRAL_SEARCH_COMMANDS_COSPECTRAL_GENERATED_H
#define SPECTRAL_SEARCH_COMMANDS_COSPECTRAL_GENERATED_H

#include "commands/cospectral.h"

namespace spectral::search {

// True for A, L, Q and AC (above).
bool polynomial_tells_edges(matrix_kind kind);

// The graphs of the run: every graph on `order` vertices, or only the
// connected ones.
struct generated_graphs {
  int order = 0;
  bool connected = false;
};

// Throws spectral::error (failure) where the build has no geng inside.
void find_cospectral_generated(const question& chosen, const generated_graphs& graphs, int threads,
                               cospectral_sink& sink);

}  // namespace spectral::search

#endif
