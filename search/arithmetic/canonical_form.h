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

}  // namespace spectral::search

#endif
