// Isomorphism by canonical labelling with nauty's library: two graphs are
// isomorphic exactly when their canonical forms are equal, whatever their
// labellings.  The one place the search calls nauty; thread-safe (Debian's
// libnauty keeps its working storage thread-local).
#ifndef SPECTRAL_SEARCH_ARITHMETIC_CANONICAL_FORM_H
#define SPECTRAL_SEARCH_ARITHMETIC_CANONICAL_FORM_H

#include <string>

#include "arithmetic/graph.h"

namespace spectral::search {

// g relabelled into nauty's canonical labelling.
graph canonical_graph(const graph& g);

// The graph6 form of canonical_graph(g): the name a graph goes by wherever
// isomorphic copies must be one graph.
std::string canonical_form(const graph& g);

// nauty's thread-local working storage, freed when this goes out of scope.
// nauty allocates it on a thread's first labelling and never frees it: a
// thread that labels graphs and ends would leak it (some kilobytes a
// thread, and the input's labelling starts threads batch after batch).
// Every function that labels graphs on threads it starts holds one of
// these in each of them; the storage of the main thread lives as long as
// the process, as nauty means it to.
class canonical_workspace {
 public:
  canonical_workspace() = default;
  canonical_workspace(const canonical_workspace&) = delete;
  canonical_workspace& operator=(const canonical_workspace&) = delete;
  ~canonical_workspace();
};

}  // namespace spectral::search

#endif
