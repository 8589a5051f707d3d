// A graph's spectrum in double, several times faster than the x87 Jacobi
// spectrum, with a proven bound on how far it lies from that spectrum: the
// search's filter.  A pair whose double distance exceeds a radius by more
// than its two graphs' bounds cannot lie within the radius, so the commands
// that look only at near pairs compute the x87 spectrum only for graphs of
// pairs that pass.
#ifndef SPECTRAL_SEARCH_ARITHMETIC_FAST_SPECTRUM_H
#define SPECTRAL_SEARCH_ARITHMETIC_FAST_SPECTRUM_H

#include "arithmetic/graph.h"
#include "arithmetic/matrix_kind.h"

namespace spectral::search {

// Writes the g.order eigenvalues of g's matrix, ascending, into out and
// returns e such that, for every p, both the true p-th eigenvalue and the
// p-th value of the spectrum exact_spectrum_ticks gives lie within e of
// out[p].  e is a bound, never an estimate (the proof is in the source);
// for graphs on up to a dozen vertices it is below 10^-9.
double fast_spectrum(const graph& g, matrix_kind kind, double* out);

// The matrix's trace, the sum of its eigenvalues: twice the edge count for
// L and Q, 0 for A and S.
int matrix_trace(const graph& g, matrix_kind kind);

}  // namespace spectral::search

#endif
