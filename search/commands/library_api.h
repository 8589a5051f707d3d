// The cospectral classes as a value rather than text, for callers inside a
// program (the Python module).  Graphs are named by their number in the
// input (graph_input's numbering: the place in a graph6 input from 1, or
// the header's number in a catalogue).
#ifndef SPECTRAL_SEARCH_COMMANDS_LIBRARY_API_H
#define SPECTRAL_SEARCH_COMMANDS_LIBRARY_API_H

#include <cstdint>
#include <vector>

#include "input/graph_input.h"
#include "arithmetic/matrix_kind.h"

namespace spectral::search::library {

// Classes of two or more graphs with equal characteristic polynomials, each
// in input order, the classes ordered by their first graph.
std::vector<std::vector<std::int64_t>> cospectral_classes(graph_input& input, matrix_kind kind, int threads);

}  // namespace spectral::search::library

#endif
