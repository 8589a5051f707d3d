// What a run shows on standard error while it works: the progress board as
// the options ask (console/progress_board.h), and the hint on a terminal
// waiting for graphs.
//
// The board is rank 0's alone, and shows rank 0's own share under mpirun:
// the graphs it generated and the parts it computed (the graphs of a file
// split into parts are not counted, since every part reads the whole
// file).  A single process generating --geng N knows the total for N <= 12.
#ifndef SPECTRAL_SEARCH_PROGRAM_RUN_PROGRESS_H
#define SPECTRAL_SEARCH_PROGRAM_RUN_PROGRESS_H

#include <cstdint>
#include <memory>

#include "cluster/cluster.h"
#include "input/graph_counts.h"
#include "program/options.h"
#include "progress_board.h"

namespace spectral::search {

// None with --quiet, on every rank but rank 0, and when standard error is
// not a terminal unless --progress.
std::unique_ptr<spectral::console::progress_board> progress_for(const options& chosen, const cluster& ranks);

// "reading graph6 from standard input…" on standard error, when the graphs
// come from standard input, it is a terminal and --quiet is not given.
void hint_at_terminal_input(const options& chosen, const cluster& ranks);

}  // namespace spectral::search

#endif
