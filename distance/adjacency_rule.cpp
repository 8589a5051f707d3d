#include "adjacency_rule.h"

#include <cstdio>

namespace spectral::distance {

namespace {
std::string place(int r, int c, long double value) {
  char text[96];
  std::snprintf(text, sizeof text, "(%d, %d) is %.12Lg", r + 1, c + 1, value);
  return text;
}
void add(std::string& problems, const std::string& problem) {
  if (!problems.empty()) problems += "; ";
  problems += problem;
}
}  // namespace

std::string adjacency_problem(const matrix::symmetric_matrix& read) {
  std::string asymmetric, not_binary, diagonal;
  const int n = read.order();
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const long double value = read.stored(r, c);
      if (r == c) {
        if (value != 0 && diagonal.empty()) diagonal = "its diagonal is not zero: entry " + place(r, c, value);
      } else if (value != 0 && value != 1) {
        if (not_binary.empty()) not_binary = "it holds entries other than 0 and 1: entry " + place(r, c, value);
      }
      if (c > r && value != read.stored(c, r) && asymmetric.empty()) {
        asymmetric = "it is not symmetric: entry " + place(r, c, value) + ", entry " + place(c, r, read.stored(c, r));
      }
    }
  }
  std::string problems;
  for (const std::string* p : {&asymmetric, &not_binary, &diagonal}) {
    if (!p->empty()) add(problems, *p);
  }
  return problems.empty() ? problems : "not the adjacency matrix of a graph: " + problems;
}

}  // namespace spectral::distance
