/*
 * Divides the trace by n, then sums the eigenvalues' distances from that mean.
 */
#include <cmath>

#include "matrix.h"

namespace spectral::matrix {

long double energy_about_mean(const long double* eigenvalues, int n, long double trace) {
  // Needs n >= 1; eigenvalues 0 and 2 give d = 1, energy 2.
  const long double d = trace / static_cast<long double>(n);
  long double energy = 0.0L;
  for (int j = 0; j < n; ++j) energy = energy + std::fabs(eigenvalues[j] - d);
  return energy;
}

}  // namespace spectral::matrix
