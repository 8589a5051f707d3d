// The search's commands as functions returning their results as values
// rather than text, for callers inside a program (the Python module):
// pairs below a distance, the k nearest pairs, each graph's nearest graphs
// and the distance histogram (cospectral classes: commands/cospectral.h).
//
// Graphs are named by their number in the input (graph_input's numbering:
// the place in a graph6 input from 1, or the header's number in a
// catalogue).  Distances are the distance tools' long double sums, bit for
// bit, as spectral_search prints them; pairs come nearest first, then by
// the numbers of their graphs, as spectral_search lists them.
#ifndef SPECTRAL_SEARCH_COMMANDS_LIBRARY_API_H
#define SPECTRAL_SEARCH_COMMANDS_LIBRARY_API_H

#include <cstdint>
#include <vector>

#include "input/graph_input.h"
#include "arithmetic/matrix_kind.h"
#include "points/work_ranges.h"

namespace spectral::search::library {

struct found_pair {
  std::int64_t first;   // the earlier graph in input order
  std::int64_t second;
  long double distance;
};

// Every pair at distance d < bound (the caller applies the tools'
// tolerance), nearest first.
std::vector<found_pair> pairs_below(graph_input& input, matrix_kind kind, long double bound, int threads);

// The k nearest pairs (all pairs when there are fewer), nearest first.
std::vector<found_pair> nearest_pairs(graph_input& input, matrix_kind kind, std::uint64_t k, int threads);

struct nearest_graphs {
  std::int64_t graph;
  std::vector<std::int64_t> mates;  // every graph at the least distance, in input order
  long double distance;
};

// For every graph that has another one, its nearest graphs, in input order.
std::vector<nearest_graphs> neighbours(graph_input& input, matrix_kind kind, int threads);

struct distance_histogram {
  std::uint64_t graphs = 0;
  std::uint64_t pairs = 0;
  // counts[k]: the pairs with k width <= d < (k + 1) width (both edges
  // (long double)k * width), from bin 0 to the last non-empty one.
  std::vector<std::uint64_t> counts;
};

// The histogram of the exact distances of all N(N-1)/2 pairs (width > 0).
distance_histogram histogram(graph_input& input, matrix_kind kind, long double width, int threads);

}  // namespace spectral::search::library

#endif
