// The packed graphs give back the very graphs added: every labelled graph
// on up to 5 vertices, and random ones on each side of the word's limit
// of 11 vertices (the words and the graph6 forms mixed in one table).
#include "points/packed_graphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "search_fixture.h"

namespace spectral::search {
namespace {

void expect_same(const graph& a, const graph& b) {
  ASSERT_EQ(a.order, b.order);
  for (int i = 0; i < a.order; ++i) EXPECT_EQ(a.rows[i], b.rows[i]) << "row " << i << " of order " << a.order;
}

TEST(PackedGraphs, GiveBackEveryGraphAdded) {
  std::vector<graph> added;
  for (int order = 0; order <= 5; ++order) {
    const std::vector<graph> labelled = search_test::every_labelled_graph(order);
    added.insert(added.end(), labelled.begin(), labelled.end());
  }
  std::mt19937_64 random(27);
  for (const int order : {10, 11, 12, 30, 62}) {
    for (int k = 0; k < 20; ++k) {
      graph g;
      g.order = order;
      for (int j = 1; j < order; ++j) {
        for (int i = 0; i < j; ++i) {
          if (random() % 2 == 0) g.connect(i, j);
        }
      }
      added.push_back(g);
    }
    graph complete;
    complete.order = order;
    for (int j = 1; j < order; ++j) {
      for (int i = 0; i < j; ++i) complete.connect(i, j);
    }
    added.push_back(complete);
  }
  packed_graphs packed;
  for (const graph& g : added) packed.add(g);
  ASSERT_EQ(packed.size(), added.size());
  for (std::size_t k = 0; k < added.size(); ++k) expect_same(packed.at(k), added[k]);
}

}  // namespace
}  // namespace spectral::search
