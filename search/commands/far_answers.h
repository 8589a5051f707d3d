// above, farthest and between answered in one pass over the input: the
// graphs' double spectra found the far pairs, and only their graphs' exact
// spectra are computed (screened_spectra.h) where the matrix allows it.
#ifndef SPECTRAL_SEARCH_COMMANDS_FAR_ANSWERS_H
#define SPECTRAL_SEARCH_COMMANDS_FAR_ANSWERS_H

#include <cstdint>

#include "commands/near_pairs.h"
#include "commands/question.h"
#include "input/graph_input.h"
#include "input/graph_names.h"
#include "points/search_points.h"

namespace spectral::search {

// Lists (or with --count counts) the pairs into the sink; a listing holds
// within memory_bytes of pairs, or is refused.
void answer_far_in_one_pass(const question& chosen, graph_input& input, int threads, std::uint64_t memory_bytes,
                            pair_sink& sink);

void answer_far_on_table(const question& chosen, const search_points& table, const graph_names& names, int threads,
                         std::uint64_t memory_bytes, pair_sink& sink);

}  // namespace spectral::search

#endif
