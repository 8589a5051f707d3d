// The whole program behind programs/spectral_search.cpp: the command line
// read, the command run, every failure turned into a message and an exit
// status (0 success, 1 bad command line, 2 unreadable input or a failure).
#ifndef SPECTRAL_SEARCH_PROGRAM_RUN_H
#define SPECTRAL_SEARCH_PROGRAM_RUN_H

#include "split/part_observer.h"

namespace spectral::search {

int run(int argc, const char* const* argv);
// The same, with `observer` told of the parts of a run in parts (tests
// only: the installed program passes none).
int run(int argc, const char* const* argv, part_observer* observer);

}  // namespace spectral::search

#endif
