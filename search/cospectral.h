// The cospectral command: classes of graphs with equal characteristic
// polynomials.
#ifndef SEARCH_COSPECTRAL_H
#define SEARCH_COSPECTRAL_H

#include "graph_names.h"
#include "options.h"

namespace spectral_search {

void run_cospectral(const options& chosen, graph_input& input, int threads, result_output& out);

}  // namespace spectral_search

#endif
