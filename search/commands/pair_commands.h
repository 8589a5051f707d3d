// The commands about distances between graphs: below, nearest, neighbours
// and histogram.
#ifndef SPECTRAL_SEARCH_COMMANDS_PAIR_COMMANDS_H
#define SPECTRAL_SEARCH_COMMANDS_PAIR_COMMANDS_H

#include <cstdint>
#include <vector>

#include "cluster/cluster.h"
#include "input/graph_names.h"
#include "commands/question.h"
#include "points/search_points.h"
#include "points/spectra_table.h"

namespace spectral::search {

void run_pair_command(const question& chosen, graph_input& input, int threads, result_output& out);

// below D keeps the pairs at exact distance d < below_bound(D): the
// distance tools' "less than" query, D less their tolerance.
long double below_bound(long double d);

struct table_pair {
  std::uint32_t first;  // the earlier graph in the table
  std::uint32_t second;
  long double distance;
};

// Every pair of the table's graphs at exact distance below bound, unsorted.
std::vector<table_pair> pairs_below(const spectra_table& table, long double bound, int threads);

// below, nearest or neighbours over a table that every rank holds whole:
// each rank takes the pairs (i, j) of its rows i (row_share.h), and the
// pairs or neighbours are reduced to rank 0, which alone writes, exactly as
// one process would.
void answer_pair_command(const question& chosen, const search_points& table, const graph_names& names, int threads,
                         const cluster& ranks, result_output& out);

}  // namespace spectral::search

#endif
