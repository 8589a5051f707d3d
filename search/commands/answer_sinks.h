// Where the commands' answers go, one sink for each kind of answer:
// the program hands its printers down to every way a command is run (one
// pass, a table on every rank, parts met over ranks), which calls them on
// rank 0 in the order of the output.
#ifndef SPECTRAL_SEARCH_COMMANDS_ANSWER_SINKS_H
#define SPECTRAL_SEARCH_COMMANDS_ANSWER_SINKS_H

#include "commands/cospectral.h"
#include "commands/energies.h"
#include "commands/histogram.h"
#include "commands/near_pairs.h"
#include "commands/neighbours.h"

namespace spectral::search {

struct answer_sinks {
  cospectral_sink& cospectral;  // cospectral
  pair_sink& pairs;            // below, nearest
  neighbour_sink& neighbours;  // neighbours
  histogram_sink& histogram;   // histogram
  energy_sink& energies;       // energy
};

}  // namespace spectral::search

#endif
