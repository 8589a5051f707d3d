// Godsil–McKay switching, the one construction that explains most pairs of
// cospectral graphs on few vertices.
//
// A set C of b vertices (b even) is a switching set of G when C induces a
// regular subgraph and every vertex outside C has 0, b/2 or b neighbours in
// C.  Switching reverses, for each outside vertex with exactly b/2
// neighbours in C, its adjacency to every vertex of C.  With the vertices
// ordered C first,
//
//   Q = [ (2/b) J_b - I_b   0 ]
//       [ 0                 I ]
//
// is orthogonal, symmetric and fixes the all-ones vector, and the switched
// graph's adjacency matrix is A' = Q A Q: a block of C against an outside
// vertex with 0 or b neighbours is a multiple of the ones vector, which
// (2/b) J - I fixes; one with b/2 (a 0/1 vector x with 1·x = b/2) becomes
// (2/b)(1·x) 1 - x = 1 - x, its complement; the block inside C is the
// regular subgraph's, which commutes with J.  So A' is similar to A, and as
// Q J Q = J, also A' + tJ to A + tJ for every t: the complement (J - I - A)
// and the Seidel matrix (J - I - 2A) keep their spectra too.
//
// The same argument for another matrix M of the graph: Q M Q is the
// switched graph's M when M's block on C commutes with J (constant row
// sums) and its blocks against outside vertices are the adjacency's (or
// its negative).  For L = D - A the row sums of the block on C are the
// numbers of neighbours outside C, so the Laplacian rule asks these to be
// equal on C in place of C being regular inside; then every vertex of C
// sees as many outside vertices gaining it as losing it (the f vertices
// seeing all of C and h_v of the h seeing half give f + h_v, so h_v is
// constant and, summing over C, h/2), and keeps its degree.  For
// Q = D + A the block's diagonal must stay the degrees, which again needs
// h_v = h/2, so the signless rule asks both: C regular and its degrees
// equal.  So does the normalized Laplacian, where D^-1/2 must commute with
// Q.  Without them the degrees of C's vertices change and these spectra in
// general with them.
//
// Vertex sets are bitmasks, bit v for vertex v (0-based, the graph's own
// labelling), so the tests for a set are a few popcounts.
#ifndef SPECTRAL_SEARCH_COMMANDS_SWITCHING_H
#define SPECTRAL_SEARCH_COMMANDS_SWITCHING_H

#include <cstdint>
#include <optional>
#include <vector>

#include "arithmetic/graph.h"
#include "arithmetic/matrix_kind.h"

namespace spectral::search {

using vertex_set = std::uint64_t;

// Which sets may switch: Godsil and McKay's (C regular inside), the
// Laplacian's (as many neighbours outside C for each vertex of C), or both
// (C regular and its degrees equal).  Every rule also asks each outside
// vertex to see 0, half or all of C.
enum class switching_rule { godsil_mckay, laplacian, equal_degrees };

// The rule that keeps the spectrum of `kind`: Godsil–McKay for A, S and AC,
// the Laplacian's for L, both for Q and N; none for the distance matrices,
// which a switching that changes distances need not keep.
std::optional<switching_rule> switching_rule_for(matrix_kind kind);

// Whether c (of even size, at least 2) is a switching set of g under rule.
bool is_switching_set(const graph& g, vertex_set c, switching_rule rule);

// Whether switching g on c changes any edge: some vertex outside c has
// exactly |c|/2 neighbours in it.
bool switching_changes(const graph& g, vertex_set c);

// g switched on c.  REQUIRES: is_switching_set(g, c, some rule).
graph switched(const graph& g, vertex_set c);

// The largest order whose sets are all tried: 2^(n-1) of them a graph.
constexpr int most_switching_order = 20;

// Every switching set of g under rule that changes g, smallest sets first,
// sets of one size in increasing order of their masks.
// REQUIRES: g.order <= most_switching_order.
std::vector<vertex_set> switching_sets(const graph& g, switching_rule rule);

}  // namespace spectral::search

#endif
