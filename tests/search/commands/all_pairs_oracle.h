// The plain routes the commands' engines are checked against: every pair of
// the input, its exact distance summed here as the distance tools sum it,
// no tree, no ticks, no screen.  O(N^2), for small inputs.
#ifndef TESTS_SEARCH_COMMANDS_ALL_PAIRS_ORACLE_H
#define TESTS_SEARCH_COMMANDS_ALL_PAIRS_ORACLE_H

#include <cstdint>
#include <string>
#include <vector>

#include "arithmetic/matrix_kind.h"

namespace search_oracle {

// The number of pairs in each bin [k width, (k+1) width), both edges
// (long double)k * width, from bin 0 to the last non-empty one, of the
// graph6 file's graphs.
std::vector<std::uint64_t> histogram_counts(const std::string& graph6_file, spectral::search::matrix_kind kind,
                                            long double width);

}  // namespace search_oracle

#endif
