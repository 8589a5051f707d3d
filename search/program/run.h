// The whole program behind programs/spectral_search.cpp: the command line
// read, the command run, every failure turned into a message and an exit
// status (0 success, 1 bad command line, 2 unreadable input or a failure).
#ifndef SPECTRAL_SEARCH_PROGRAM_RUN_H
#define SPECTRAL_SEARCH_PROGRAM_RUN_H

namespace spectral::search {

int run(int argc, const char* const* argv);

}  // namespace spectral::search

#endif
