// The integer matrices of a graph as the exact and fast routes take them,
// the distance matrices among them, and the graph facts they rest on.
#ifndef SPECTRAL_SEARCH_ARITHMETIC_GRAPH_MATRICES_H
#define SPECTRAL_SEARCH_ARITHMETIC_GRAPH_MATRICES_H

#include <vector>

#include "arithmetic/graph.h"
#include "arithmetic/matrix_kind.h"

namespace spectral::search {

// Whether every vertex is reached from vertex 0 (the graph of order 0 is).
bool is_connected(const graph& g);

// The graph on the same vertices whose edges are g's non-edges.
graph complement(const graph& g);

// g's matrix for a kind with integer entries, row-major, order g.order.
// For D, DL and DQ the graph must be connected: otherwise throws
// spectral::error (failure), "not connected: it has no distance matrix".
std::vector<int> integer_matrix(const graph& g, matrix_kind kind);

}  // namespace spectral::search

#endif
