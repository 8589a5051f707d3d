// The cospectral command: classes of graphs with equal characteristic
// polynomials.
#ifndef SPECTRAL_SEARCH_COMMANDS_COSPECTRAL_H
#define SPECTRAL_SEARCH_COMMANDS_COSPECTRAL_H

#include "input/graph_names.h"
#include "commands/question.h"

namespace spectral::search {

void run_cospectral(const question& chosen, graph_input& input, int threads, result_output& out);

}  // namespace spectral::search

#endif
