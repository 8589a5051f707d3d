// The mates command: for one graph of the researcher's, every graph on the
// same number of vertices with the same spectrum, or the word that there is
// none.  Two graphs are cospectral exactly when their characteristic
// polynomials are equal (char_poly.h), and a mate is a graph cospectral with
// the query and not isomorphic to it, isomorphism decided by canonical
// labelling (canonical_form.h).
//
// The candidates are what the spectrum leaves possible.  For A, L and Q
// the spectrum fixes the edge count (trace A^2 = 2m, trace L = trace Q =
// 2m), so only the graphs with the query's edge count need be generated;
// for L it also fixes the number of components (the multiplicity of the
// eigenvalue 0), so a connected query needs only the connected graphs.
#ifndef SPECTRAL_SEARCH_COMMANDS_MATES_H
#define SPECTRAL_SEARCH_COMMANDS_MATES_H

#include <cstdint>
#include <string>
#include <vector>

#include "arithmetic/matrix_kind.h"
#include "byte_layout.h"
#include "cluster/cluster.h"
#include "input/geng_source.h"

namespace spectral::search {

// What a search for one graph's mates found.
struct mates_found {
  std::uint64_t candidates = 0;   // graphs of the query's order compared
  std::vector<std::string> mates; // canonical graph6 forms, sorted, each once
};

// One question: the mates of g for one matrix.
struct mates_query {
  graph g;
  matrix_kind kind = matrix_kind::signless_laplacian;
};

// nauty-geng's share k of m of the graphs that can be cospectral with g.
geng_request mate_candidates(const graph& g, matrix_kind kind, int k, int m);

// A number the spectrum fixes and a graph gives cheaply: most candidates
// differ from the query in it, and the polynomial of those is never
// computed.  The edge count with, for A, the triangles (trace A^3 = 6t),
// for L and Q the sum of the squared degrees (trace L^2 = trace Q^2 =
// sum d^2 + 2m), for S nothing more.
std::int64_t mate_screen(const graph& g, matrix_kind kind);

// The mates of every query among all graphs of its order, from
// nauty-geng: the queries whose candidates are the same graphs share one
// run of geng.  Under several ranks each generates its share (geng's
// res/mod), and rank 0 gets the whole answer, the others an empty list.
std::vector<mates_found> mates_from_geng(const std::vector<mates_query>& queries, const cluster& ranks);

// The mates of every query among `candidates` (those of another order
// passed over; copies of one graph are one mate, the query's own copies
// none), candidate k considered on rank k mod size; the answer on rank 0
// as above.
std::vector<mates_found> mates_among(const std::vector<mates_query>& queries, const std::vector<graph>& candidates,
                                     const cluster& ranks);

// One rank's answers to the queries, as sent to rank 0: for each query in
// order its candidate count and its number of mates (uint64 each,
// little-endian), then each mate's graph6 form ended by '\n'.
byte_buffer mates_bytes(const std::vector<mates_found>& found);
// Every rank's answers read back and joined query by query: counts summed,
// mates sorted, each once.
std::vector<mates_found> joined_mates(const std::vector<byte_buffer>& parts, std::size_t queries);

}  // namespace spectral::search

#endif
