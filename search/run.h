// The whole program behind programs/spectral_search.cpp: the command line
// read, the command run, every failure turned into a message and an exit
// status (0 success, 1 bad command line, 2 unreadable input or a failure).
#ifndef SEARCH_RUN_H
#define SEARCH_RUN_H

namespace spectral_search {

int run(int argc, const char* const* argv);

}  // namespace spectral_search

#endif
