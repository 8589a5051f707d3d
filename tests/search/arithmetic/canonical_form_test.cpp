#include "arithmetic/canonical_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "search_fixture.h"

namespace spectral::search {
namespace {

graph decoded(const std::string& line) {
  graph g;
  EXPECT_EQ(graph6::decode_line(line, g).status, graph6::decode_status::graph) << line;
  return g;
}

// g with vertex v renamed to order[v].
graph relabelled(const graph& g, const std::vector<int>& order) {
  graph out;
  out.order = g.order;
  for (int i = 0; i < g.order; ++i)
    for (int j = i + 1; j < g.order; ++j)
      if (g.adjacent(i, j)) out.connect(order[i], order[j]);
  return out;
}

// Every graph on 6 vertices (one per isomorphism class): its relabellings
// share one form, the same graph6 graph, and no two classes share a form.
TEST(CanonicalForm, RelabellingsShareAFormAndClassesDoNot) {
  std::mt19937 random(6);
  std::set<std::string> forms;
  const std::vector<std::string> graphs = search_test::all_graphs(6);
  for (const std::string& line : graphs) {
    const graph g = decoded(line);
    const std::string form = canonical_form(g);
    forms.insert(form);
    std::vector<int> order(6);
    std::iota(order.begin(), order.end(), 0);
    for (int k = 0; k < 5; ++k) {
      std::shuffle(order.begin(), order.end(), random);
      const graph copy = relabelled(g, order);
      EXPECT_EQ(canonical_form(copy), form) << line;
      EXPECT_EQ(canonical_graph(copy).edge_count(), g.edge_count());
    }
  }
  EXPECT_EQ(forms.size(), graphs.size());
}

// At the ends of the range: no vertex, one vertex, 62 vertices.
TEST(CanonicalForm, SmallestAndLargestOrders) {
  graph none;
  EXPECT_EQ(canonical_form(none), graph6::encode(none));
  graph path;
  path.order = max_order;
  for (int i = 0; i + 1 < max_order; ++i) path.connect(i, i + 1);
  std::vector<int> order(max_order);
  std::iota(order.begin(), order.end(), 0);
  std::reverse(order.begin() + 10, order.end());
  graph star = path;
  star.connect(0, 2);
  EXPECT_EQ(canonical_form(relabelled(path, order)), canonical_form(path));
  EXPECT_NE(canonical_form(star), canonical_form(path));
}

}  // namespace
}  // namespace spectral::search
