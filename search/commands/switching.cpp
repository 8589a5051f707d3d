/*
 * Finds, tests and applies switching sets by popcounts on a graph's adjacency rows. A matrix kind
 * gives a rule, the rule filters the candidate masks in switching_sets, and switched applies one
 * mask to a copy of the graph. switched does not test its set again, so the mask must already have
 * passed is_switching_set. Nothing is kept between calls.
 */
#include "commands/switching.h"

namespace spectral::search {

namespace {

int count_in(std::uint64_t row, vertex_set c) { return __builtin_popcountll(row & c); }

// Order 64 has its own case because shifting a 64-bit value by 64 is undefined.
vertex_set all_vertices(const graph& g) { return g.order >= 64 ? ~vertex_set{0} : (vertex_set{1} << g.order) - 1; }

// The next larger mask with as many bits as s (Gosper's hack).
vertex_set next_of_same_size(vertex_set s) {
  // s must not be 0, or lowest is 0 and the division below fails. For s = 0110, lowest is 0010,
  // ripple 1000, and (1110 >> 2) / 2 = 1 refills the low end: 1001.
  const vertex_set lowest = s & (~s + 1);
  const vertex_set ripple = s + lowest;
  return ripple | (((s ^ ripple) >> 2) / lowest);
}

}  // namespace

std::optional<switching_rule> switching_rule_for(matrix_kind kind) {
  switch (kind) {
    case matrix_kind::adjacency:
    case matrix_kind::seidel:
    case matrix_kind::generalized:
      return switching_rule::godsil_mckay;
    case matrix_kind::laplacian:
      return switching_rule::laplacian;
    case matrix_kind::signless_laplacian:
    case matrix_kind::normalized_laplacian:
      return switching_rule::equal_degrees;
    case matrix_kind::distance:
    case matrix_kind::distance_laplacian:
    case matrix_kind::distance_signless_laplacian:
      break;
  }
  return std::nullopt;
}

bool is_switching_set(const graph& g, vertex_set c, switching_rule rule) {
  const int b = __builtin_popcountll(c);
  if (b < 2 || b % 2 != 0 || (c & ~all_vertices(g)) != 0) return false;
  const bool regular = rule != switching_rule::laplacian;
  const bool equal_outside = rule != switching_rule::godsil_mckay;
  const vertex_set outside_c = all_vertices(g) & ~c;
  // The first vertex of C sets the counts the others must match, which is enough to show all are
  // equal. The test on b above keeps c nonzero here, as ctz requires.
  const int first = __builtin_ctzll(c);
  const int inner = count_in(g.rows[first], c);
  const int outer = count_in(g.rows[first], outside_c);
  for (vertex_set rest = c; rest != 0; rest &= rest - 1) {
    const int v = __builtin_ctzll(rest);
    if (regular && count_in(g.rows[v], c) != inner) return false;
    if (equal_outside && count_in(g.rows[v], outside_c) != outer) return false;
  }
  for (vertex_set outside = all_vertices(g) & ~c; outside != 0; outside &= outside - 1) {
    const int in_c = count_in(g.rows[__builtin_ctzll(outside)], c);
    if (in_c != 0 && in_c != b / 2 && in_c != b) return false;
  }
  return true;
}

bool switching_changes(const graph& g, vertex_set c) {
  const int half = __builtin_popcountll(c) / 2;
  for (vertex_set outside = all_vertices(g) & ~c; outside != 0; outside &= outside - 1) {
    if (count_in(g.rows[__builtin_ctzll(outside)], c) == half) return true;
  }
  return false;
}

graph switched(const graph& g, vertex_set c) {
  graph out = g;
  const int half = __builtin_popcountll(c) / 2;
  for (vertex_set outside = all_vertices(g) & ~c; outside != 0; outside &= outside - 1) {
    const int w = __builtin_ctzll(outside);
    if (count_in(g.rows[w], c) != half) continue;
    // Both directions of each edge are flipped, so the rows stay symmetric. With C = {0, 1, 2, 3},
    // an outside w adjacent to 0 and 1 becomes adjacent to 2 and 3.
    out.rows[w] ^= c;
    for (vertex_set in = c; in != 0; in &= in - 1) out.rows[__builtin_ctzll(in)] ^= vertex_set{1} << w;
  }
  return out;
}

std::vector<vertex_set> switching_sets(const graph& g, switching_rule rule) {
  std::vector<vertex_set> sets;
  const int n = g.order;
  // A set of 2 never changes the graph up to isomorphism (switching swaps
  // its two vertices' outside neighbours), and one of all n vertices has
  // no outside vertex to switch.
  for (int b = 4; b < n; b += 2) {
    // The b highest of n bits, the largest mask of this size: for n = 6 and b = 4 the masks run
    // from 001111 to 111100. The loop leaves before stepping past it, since the next mask would
    // name a vertex the graph lacks.
    const vertex_set last = ((vertex_set{1} << b) - 1) << (n - b);
    for (vertex_set c = (vertex_set{1} << b) - 1;; c = next_of_same_size(c)) {
      if (switching_changes(g, c) && is_switching_set(g, c, rule)) sets.push_back(c);
      if (c == last) break;
    }
  }
  return sets;
}

}  // namespace spectral::search
