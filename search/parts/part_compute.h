// The first phase of a split run: the graphs of one part and the data each
// command needs of them (the characteristic polynomial for cospectral, the
// exact spectrum for the pair commands), as records (part_records.h); for
// energy, the part's energy tally (commands/energies.h).
//
// Part k of m is, for an input file, every graph whose place in the file
// (from 0) is k modulo m, so that every rank can read its own parts from a
// shared file; for --geng N, the graphs `nauty-geng -q N k/m` writes,
// generated where the part is computed (input/geng_source.h).
#ifndef SPECTRAL_SEARCH_PARTS_PART_COMPUTE_H
#define SPECTRAL_SEARCH_PARTS_PART_COMPUTE_H

#include "parts/checkpoint.h"
#include "parts/input_pass.h"
#include "parts/run_request.h"

namespace spectral::search {

// Whether a command answers from polynomial keys (else from spectra).
inline bool needs_polynomials(command what) { return what == command::cospectral; }

// A part of a file is read through the rank's pass (input_pass.h).
checkpoint::part compute_part(const run_request& chosen, int k, int m, int threads, input_pass& pass);

}  // namespace spectral::search

#endif
