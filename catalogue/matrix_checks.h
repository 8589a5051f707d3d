// Pieces of the tools' checks of the matrices a catalogue holds: how an
// entry is named in a warning, and how several problems join into one.
#ifndef SPECTRAL_CATALOGUE_MATRIX_CHECKS_H
#define SPECTRAL_CATALOGUE_MATRIX_CHECKS_H

#include <cstdio>
#include <string>

namespace spectral::catalogue {

// "(r, c) is v" with 1-based indices and the value in 12 significant digits.
inline std::string entry_text(int r, int c, long double value) {
  char text[96];
  std::snprintf(text, sizeof text, "(%d, %d) is %.12Lg", r + 1, c + 1, value);
  return text;
}

// Appends a problem to a "; "-separated list.
inline void add_problem(std::string& problems, const std::string& problem) {
  if (!problems.empty()) problems += "; ";
  problems += problem;
}

}  // namespace spectral::catalogue

#endif
