// The unchecked 64-bit route (bounded_poly) against the checked Berkowitz
// route that shares none of its code (char_poly's berkowitz<T>, which
// widens to 128 bits and GMP on overflow): every graph on 1 to 8 vertices
// under every matrix, and random graphs of 9 to 40 vertices (beyond 16 to
// see the checked route take over; CharPoly's tests take it on to 62).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "arithmetic/canonical_form.h"
#include "arithmetic/char_poly.h"
#include "arithmetic/graph_matrices.h"
#include "search_fixture.h"

namespace spectral::search {
namespace {

constexpr matrix_kind every_kind[] = {
    matrix_kind::adjacency, matrix_kind::laplacian, matrix_kind::signless_laplacian,
    matrix_kind::seidel, matrix_kind::normalized_laplacian, matrix_kind::distance,
    matrix_kind::distance_laplacian, matrix_kind::distance_signless_laplacian, matrix_kind::generalized,
};

// One graph of each isomorphism class on `order` vertices: every graph on
// order - 1 vertices with a new vertex joined to each subset of them,
// kept once by canonical form (deleting a vertex of any graph leaves one
// of the smaller classes, so none is missed).
std::vector<graph> all_graphs_by_extension(const std::vector<graph>& smaller, int order) {
  std::set<std::string> seen;
  std::vector<graph> result;
  for (const graph& h : smaller) {
    for (std::uint64_t neighbours = 0; neighbours < (std::uint64_t{1} << (order - 1)); ++neighbours) {
      graph g = h;
      g.order = order;
      for (int v = 0; v < order - 1; ++v)
        if ((neighbours >> v & 1U) != 0) g.connect(v, order - 1);
      if (seen.insert(canonical_form(g)).second) result.push_back(g);
    }
  }
  return result;
}

// The key of the route append_poly_key takes against that of the checked
// route, and which arithmetic finished the first.
poly_arithmetic expect_same_key(const graph& g, matrix_kind kind, poly_arithmetic independent) {
  std::vector<unsigned char> fast;
  std::vector<unsigned char> checked;
  const poly_arithmetic used = append_poly_key(g, kind, fast);
  append_poly_key_from(g, kind, independent, checked);
  EXPECT_EQ(fast, checked) << graph6::encode(g) << " " << matrix_letter(kind);
  return used;
}

void expect_same_keys_for_every_kind(const graph& g, poly_arithmetic independent) {
  for (const matrix_kind kind : every_kind) {
    if (needs_connected(kind) && !is_connected(g)) continue;
    expect_same_key(g, kind, independent);
  }
}

TEST(BoundedPoly, EveryGraphUpToEightVerticesUnderEveryMatrix) {
  const std::size_t classes[] = {1, 1, 2, 4, 11, 34, 156, 1044, 12346};
  std::vector<graph> graphs(1);  // the graph of order 0
  for (int order = 1; order <= 8; ++order) {
    graphs = all_graphs_by_extension(graphs, order);
    ASSERT_EQ(graphs.size(), classes[order]) << order;
    for (const graph& g : graphs) expect_same_keys_for_every_kind(g, poly_arithmetic::int64);
  }
}

// Random graphs of 9 to 16 vertices, every density, where the route
// applies to most, and larger ones, where the checked route takes over
// (compared there with GMP from the start).
TEST(BoundedPoly, RandomGraphsOfNineToFortyVertices) {
  std::mt19937_64 random(27);
  const auto random_graph = [&](int order) {
    graph g;
    g.order = order;
    std::bernoulli_distribution edge(std::uniform_real_distribution<double>(0.05, 0.95)(random));
    for (int i = 0; i < order; ++i)
      for (int j = i + 1; j < order; ++j)
        if (edge(random)) g.connect(i, j);
    return g;
  };
  for (int order = 9; order <= 16; ++order) {
    for (int trial = 0; trial < 30; ++trial) expect_same_keys_for_every_kind(random_graph(order), poly_arithmetic::int64);
  }
  for (const int order : {17, 24, 40}) expect_same_keys_for_every_kind(random_graph(order), poly_arithmetic::gmp);
}

}  // namespace
}  // namespace spectral::search
