// The graph type of the search and its input: the toolkit's graph6 graph,
// named once here so that the rest of the search depends on it in one place.
#ifndef SPECTRAL_SEARCH_ARITHMETIC_GRAPH_H
#define SPECTRAL_SEARCH_ARITHMETIC_GRAPH_H

#include "graph6.h"

namespace spectral::search {

using graph = graph6::graph;
// graph6's short form: orders 0 to 62.
constexpr int max_order = graph6::max_order;

}  // namespace spectral::search

#endif
