// nauty's geng linked into the process: the graphs of a geng_request
// handed to a function one by one, in the order `nauty-geng -q` writes
// them, with no pipe, no graph6 text and no second process between.
//
// geng keeps its state in thread-local variables (libnauty is built with
// thread-local storage), so several threads may each run a share of their
// own at once.
#ifndef SPECTRAL_SEARCH_INPUT_GENG_IN_PROCESS_H
#define SPECTRAL_SEARCH_INPUT_GENG_IN_PROCESS_H

#include <functional>

#include "input/geng_source.h"

namespace spectral::search {

// Whether this build has geng inside (it needs nauty's geng.c, Debian:
// libnauty2-dev, at build time); without it, only the pipe of geng_source.
bool geng_in_process_available();

// The most vertices the geng inside takes (as nauty-geng).
constexpr int geng_in_process_max_order = 32;

// Calls each(g) for every graph of the request in geng's order, on the
// calling thread.  The first exception `each` throws ends the calls (geng
// runs on to its end without them, as it cannot be stopped from outside)
// and is rethrown here.  Throws spectral::error (failure) where the build
// has no geng inside or the order is beyond geng_in_process_max_order.
void generate_graphs(const geng_request& request, const std::function<void(const graph&)>& each);

}  // namespace spectral::search

#endif
