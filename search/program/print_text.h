// The pieces every printer writes: a graph's name and a distance.
#ifndef SPECTRAL_SEARCH_PROGRAM_PRINT_TEXT_H
#define SPECTRAL_SEARCH_PROGRAM_PRINT_TEXT_H

#include <string>

#include "arithmetic/exact_spectrum.h"
#include "commands/pair_order.h"
#include "commands/question.h"

namespace spectral::search {

inline void append_name(const graph_label& g, naming names, std::string& text) {
  if (names == naming::graph6) {
    text.append(g.form);
  } else {
    text += std::to_string(g.number);
  }
}

inline void append_distance(long double d, std::string& text) {
  char buffer[64];
  text.append(buffer, format_distance(d, buffer));
}

}  // namespace spectral::search

#endif
