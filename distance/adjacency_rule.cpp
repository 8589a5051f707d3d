/*
 * Checks a matrix entry by entry and gathers up to three findings, the first of each kind in row
 * order, into one message.
 */
#include "adjacency_rule.h"

#include "matrix_checks.h"

namespace spectral::distance {

namespace {
using catalogue::add_problem;
constexpr auto place = catalogue::entry_text;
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
      // Each pair is compared once, from above the diagonal. One entry can count twice: 2 at row
      // 1, column 2 against 0 at row 2, column 1 is both not binary and asymmetric.
      if (c > r && value != read.stored(c, r) && asymmetric.empty()) {
        asymmetric = "it is not symmetric: entry " + place(r, c, value) + ", entry " + place(c, r, read.stored(c, r));
      }
    }
  }
  std::string problems;
  for (const std::string* p : {&asymmetric, &not_binary, &diagonal}) {
    if (!p->empty()) add_problem(problems, *p);
  }
  return problems.empty() ? problems : "not the adjacency matrix of a graph: " + problems;
}

}  // namespace spectral::distance
