// The keys of a generated table run (cospectral_generated_table.h): for
// each column, the polynomial key of char_poly.h without what every graph
// of the run shares, so that a key is no larger than the polynomials of
// its class need.
//
// A key is the order, then each coefficient from x^n down (a byte 2 * length
// + sign, then its magnitude): self-delimiting, so dropping the order and
// the same leading coefficients from every key keeps two keys equal exactly
// when the polynomials are.  Every graph of the run has n vertices; the
// integer matrices' polynomials are monic, A's and S's and D's traces are 0;
// within an edge class (m edges) A's x^(n-2) coefficient is -m (the sum of
// the 2x2 principal minors, -1 for each edge) and L's and Q's x^(n-1) is
// -2m (the trace).  The complement's A (for AC) has n(n-1)/2 - m edges.
#ifndef SPECTRAL_SEARCH_COMMANDS_CLASS_KEYS_H
#define SPECTRAL_SEARCH_COMMANDS_CLASS_KEYS_H

#include <vector>

#include "arithmetic/graph.h"
#include "arithmetic/matrix_kind.h"

namespace spectral::search {

// One column of keys: a matrix of the list, in its place (AC's column holds
// the complement's A key alone, and is grouped within A's classes), or A
// computed for AC alone (listed -1).  A's column, where there is one,
// comes first.
struct key_column {
  matrix_kind kind;
  int listed;
};

std::vector<key_column> key_columns(const std::vector<matrix_kind>& matrices);

// The column's key of g into out (replaced), without what every graph of
// the run shares, or of its edge class where edge_classed; scratch is the
// full key's room.
void make_class_key(const graph& g, matrix_kind kind, bool edge_classed, std::vector<unsigned char>& scratch,
                    std::vector<unsigned char>& out);

}  // namespace spectral::search

#endif
