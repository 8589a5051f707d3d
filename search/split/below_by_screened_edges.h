// below D for L and Q under mpirun without a checkpoint, split by edge
// class as below_by_edges.h splits it, but answered from screened spectra
// (points/screened_spectra.h) in place of parts of exact spectra: a pair
// below D lies inside one edge class, so each rank reads the whole input,
// keeps the graphs of its own classes alone, and computes their double
// spectra and, on demand, the exact x87 spectra of the graphs of the pairs
// it examines.  No spectrum crosses a rank and none is computed twice; a
// part holding every graph's exact spectrum would cost each graph its x87
// spectrum, where the screen needs it for about half of them (Q at 0.5).
//
// Every rank reads the same graphs, so each finds the same classes and the
// same owners (class_owners) without a word; the edge count is the
// matrix's trace over 2, exact from the graph.  As below_by_edges checks
// its tick sums, the ranks then check that their double rows separate the
// classes: each tells the others its classes (edge_class_bytes) with the
// least and largest tick sum its graphs' exact spectra can have, widened
// from its rows by the table's slack; should they not lie apart, every
// rank declines alike and the run goes on in parts.
//
// Rank 0 writes the count, or the pairs merged from every rank's runs, as
// the split below does (pair_report.h), so every byte is the same.
#ifndef SPECTRAL_SEARCH_SPLIT_BELOW_BY_SCREENED_EDGES_H
#define SPECTRAL_SEARCH_SPLIT_BELOW_BY_SCREENED_EDGES_H

#include "cluster/cluster.h"
#include "commands/near_pairs.h"
#include "parts/input_pass.h"
#include "parts/run_request.h"
#include "split/pair_report.h"

namespace spectral::search {

// Whether a run may be answered so: below D for L or Q with D at most
// 1.99 (the rows' slack then never blurs the classes' gaps of 2), read from
// a file, over more than one rank, with no checkpoint, merge or --part.
bool below_by_screened_edges(const run_request& chosen, const cluster& ranks);

// Answers below D so and returns true; or returns false, on every rank
// alike, when the busiest rank's graphs would take more than half of
// --memory or the rows do not separate the classes.  The input is read
// through pass (twice: the second reading labels no graph).  Collective.
bool split_below_by_screened_edges(const run_request& chosen, const cluster& ranks, input_pass& pass,
                                   const listing_spill& spill, pair_sink& sink);

}  // namespace spectral::search

#endif
