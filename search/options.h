// The command line of spectral_search: one command with its argument, an
// input, and options that may stand anywhere among them.
#ifndef SEARCH_OPTIONS_H
#define SEARCH_OPTIONS_H

#include <cstdint>
#include <stdexcept>
#include <string>

#include "graph_input.h"
#include "matrix_kind.h"

namespace spectral_search {

enum class command { cospectral, below, nearest, neighbours, histogram };

enum class naming { number, graph6 };

struct options {
  command what = command::cospectral;
  long double distance = 0;   // below D, histogram WIDTH
  std::int64_t k = 0;         // nearest K
  matrix_kind matrix = matrix_kind::signless_laplacian;
  std::string input = "-";    // "-" for standard input
  input_format format = input_format::graph6;
  naming names = naming::number;
  bool list = false;          // cospectral --list
  bool count_only = false;    // below --count
  int threads = 2;
  bool help = false;
};

// A command line that cannot be used; the message says why.
class usage_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

options parse_options(int argc, const char* const* argv);

extern const char* const usage_text;

}  // namespace spectral_search

#endif
