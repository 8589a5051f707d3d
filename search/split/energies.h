// The second phase of a split energy run: each part is already its tally
// (parts/part_compute.h), so a rank merges the tallies of the parts it
// answers from, rank 0 gathers the ranks' tallies (energy_tally bytes,
// commands/energies.h) and merges them too, and writes the answers.  A
// tally does not depend on the order of merging: bins are sums, the
// extremes keep every graph at or beyond the K-th energy, and graphs are
// listed in the tally's order, not in the order they came.
#ifndef SPECTRAL_SEARCH_SPLIT_ENERGIES_H
#define SPECTRAL_SEARCH_SPLIT_ENERGIES_H

#include <functional>
#include <vector>

#include "cluster/cluster.h"
#include "commands/energies.h"
#include "parts/run_request.h"

namespace spectral::search {

// mine: the parts this rank answers from; load(k) gives part k's tally.
// Collective.
void split_energies(const run_request& chosen, const std::vector<int>& mine, const std::function<byte_buffer(int)>& load,
                    const cluster& ranks, energy_sink& sink);

}  // namespace spectral::search

#endif
