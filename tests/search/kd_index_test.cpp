// The kd index against every pair by brute force, on inputs the program
// tests do not reach: orders mixed in one input (so trace classes of very
// different sizes, some of one graph), repeated graphs, and a graph alone.
#include "kd_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "graph_names.h"
#include "search_fixture.h"

namespace spectral_search {
namespace {

// The radius search finds every graph surely inside and none surely
// outside (the exact distance against the radius, allowing the doubles'
// 1e-9), and nearest_other is the least exact distance to another graph.
void check_against_all_pairs(const spectra_table& table, const kd_index& index) {
  const double tolerance = 1e-9;
  std::vector<std::pair<std::uint32_t, double>> found;
  for (std::size_t g = 0; g < table.size(); ++g) {
    long double least = std::numeric_limits<long double>::infinity();
    for (std::size_t h = 0; h < table.size(); ++h) {
      if (h != g) least = std::min(least, table.distance(g, h));
    }
    const double nearest = index.nearest_other(g);
    if (std::isinf(least)) {
      EXPECT_TRUE(std::isinf(nearest)) << g;
    } else {
      EXPECT_NEAR(nearest, static_cast<double>(least), tolerance) << g;
    }
    for (const double radius : {1e-8, 0.5, 2.0, 2.0 + 1e-8, 3.5, 40.0}) {
      index.within(g, radius, found);
      std::set<std::uint32_t> in;
      for (const auto& [h, d] : found) {
        EXPECT_TRUE(in.insert(h).second) << "graph " << h << " found twice";
        EXPECT_NEAR(d, static_cast<double>(table.distance(g, h)), tolerance) << g << " " << h;
      }
      for (std::size_t h = 0; h < table.size(); ++h) {
        const long double d = table.distance(g, h);
        const std::size_t times = in.count(static_cast<std::uint32_t>(h));
        if (d < radius - tolerance) {
          EXPECT_EQ(times, 1U) << g << " " << h << " r " << radius;
        } else if (d > radius + tolerance) {
          EXPECT_EQ(times, 0U) << g << " " << h << " r " << radius;
        }
      }
    }
  }
}

spectra_table table_of(const search_test::scratch& dir, const std::string& graph6_lines, matrix_kind kind,
                       graph_names& names) {
  dir.write("graphs.g6", graph6_lines);
  graph_input input(dir.path() + "/graphs.g6", input_format::graph6);
  return spectra_table(input, kind, 2, names);
}

TEST(KdIndex, MixedOrdersAndRepeatsMatchAllPairs) {
  const std::string lines = search_test::mixed_orders_graph6();
  search_test::scratch dir;
  for (const matrix_kind kind :
       {matrix_kind::adjacency, matrix_kind::laplacian, matrix_kind::signless_laplacian, matrix_kind::seidel}) {
    graph_names names(false);
    const spectra_table table = table_of(dir, lines, kind, names);
    ASSERT_GT(table.size(), 240U);
    const kd_index index(table);
    check_against_all_pairs(table, index);
  }
}

TEST(KdIndex, OneGraphAloneAndTwoCopies) {
  search_test::scratch dir;
  for (const std::string& lines : {std::string("E~~w\n"), std::string("E~~w\nE~~w\n"), std::string("E~~w\nA_\n")}) {
    graph_names names(false);
    const spectra_table table = table_of(dir, lines, matrix_kind::signless_laplacian, names);
    const kd_index index(table);
    check_against_all_pairs(table, index);
  }
}

}  // namespace
}  // namespace spectral_search
