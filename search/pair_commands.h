// The commands about distances between graphs: below, nearest, neighbours
// and histogram.
#ifndef SEARCH_PAIR_COMMANDS_H
#define SEARCH_PAIR_COMMANDS_H

#include "graph_names.h"
#include "options.h"

namespace spectral_search {

void run_pair_command(const options& chosen, graph_input& input, int threads, result_output& out);

}  // namespace spectral_search

#endif
