/*
 * Checks a matrix as it was stored, in one sweep over its rows, for three independent faults, and
 * joins the first find of each into one message.
 */
#include "laplacian_rule.h"

#include "matrix_checks.h"

namespace spectral::energy {

namespace {
using catalogue::add_problem;
constexpr auto place = catalogue::entry_text;
}  // namespace

std::string laplacian_problem(const matrix::symmetric_matrix& read) {
  std::string asymmetric, off_diagonal, row_sum;
  const int n = read.order();
  for (int r = 0; r < n; ++r) {
    // The entries are whole numbers in any Laplacian, so this sum is exact.
    long double sum = 0.0L;
    for (int c = 0; c < n; ++c) {
      const long double value = read.stored(r, c);
      sum = sum + value;
      if (r != c && value != 0 && value != -1 && off_diagonal.empty()) {
        off_diagonal = "it holds entries other than 0 and -1 off the diagonal: entry " + place(r, c, value);
      }
      // Taking only c > r compares each mirrored pair once: r = 0, c = 2 sets entry (0, 2) against
      // (2, 0).
      if (c > r && value != read.stored(c, r) && asymmetric.empty()) {
        asymmetric = "it is not symmetric: entry " + place(r, c, value) + ", entry " + place(c, r, read.stored(c, r));
      }
    }
    // The row 2 -1 -1 of a triangle passes with 0; an entry 3 in place of the 2 would leave 1.
    if (sum != 0 && row_sum.empty()) {
      char text[96];
      std::snprintf(text, sizeof text, "row %d sums to %.12Lg, not 0", r + 1, sum);
      row_sum = text;
    }
  }
  std::string problems;
  for (const std::string* p : {&asymmetric, &off_diagonal, &row_sum}) {
    if (!p->empty()) add_problem(problems, *p);
  }
  return problems.empty() ? problems : "not a graph Laplacian: " + problems;
}

}  // namespace spectral::energy
