// The first phase of a split run: the graphs of one part and the data each
// command needs of them (the characteristic polynomial for cospectral, the
// exact spectrum for the pair commands), as records (part_records.h).
//
// Part k of m is, for an input file, every graph whose place in the file
// (from 0) is k modulo m, so that every rank can read its own parts from a
// shared file; for --geng N, the graphs `nauty-geng -q N k/m` writes,
// generated through a pipe where the part is computed.
#ifndef SEARCH_PART_COMPUTE_H
#define SEARCH_PART_COMPUTE_H

#include "checkpoint.h"
#include "options.h"

namespace spectral_search {

// Whether a command answers from polynomial keys (else from spectra).
inline bool needs_polynomials(command what) { return what == command::cospectral; }

checkpoint::part compute_part(const options& chosen, int k, int m, int threads);

}  // namespace spectral_search

#endif
