// below, nearest, neighbours and histogram answered from one table of the
// graphs' spectra: in one pass over the input, or over a table that every
// rank of a split run holds whole, each rank taking its share of the work
// and rank 0 handing the answer to the sinks, exactly as one process would.
#ifndef SPECTRAL_SEARCH_COMMANDS_TABLE_ANSWERS_H
#define SPECTRAL_SEARCH_COMMANDS_TABLE_ANSWERS_H

#include <cstdint>

#include "cluster/cluster.h"
#include "commands/answer_sinks.h"
#include "commands/question.h"
#include "input/graph_input.h"
#include "input/graph_names.h"
#include "points/search_points.h"

namespace spectral::search {

// One process reading the whole input: below and nearest look only at
// near pairs, so the double spectra find them and only their graphs' exact
// spectra are computed (screened_spectra.h); neighbours needs every
// graph's exact spectrum, the histogram every pair's (spectra_table.h).
// below lists within memory_bytes of pairs held, or is refused.
void answer_in_one_pass(const question& chosen, graph_input& input, int threads, std::uint64_t memory_bytes,
                        const answer_sinks& sinks);

// below, nearest or neighbours over a table every rank holds; below and
// nearest search its groups of equal spectra (points/equal_spectra.h).
// Collective.
void answer_on_table(const question& chosen, const search_points& table, const graph_names& names, int threads,
                     std::uint64_t memory_bytes, const cluster& ranks, const answer_sinks& sinks);

}  // namespace spectral::search

#endif
