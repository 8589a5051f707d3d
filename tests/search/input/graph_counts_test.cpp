// The graphs counted by edges (Pólya) against geng's classes and the known
// totals: the counts that decide how a class is split in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "error.h"
#include "input/geng_in_process.h"
#include "input/graph_counts.h"

namespace spectral::search {
namespace {

TEST(GraphCounts, EachClassAndEveryOrderAddUp) {
  const std::vector<std::uint64_t> four = {1, 1, 2, 3, 2, 1, 1};
  for (int m = 0; m <= 6; ++m) EXPECT_EQ(graphs_with_edges(4, m), four[static_cast<std::size_t>(m)]) << m;
  EXPECT_EQ(graphs_with_edges(4, 7), 0U);
  EXPECT_EQ(graphs_with_edges(4, -1), 0U);
  // The published graphs on 1..12 vertices, and the largest class on 11.
  for (int n = 1; n <= 12; ++n) {
    std::uint64_t sum = 0;
    for (int m = 0; m <= n * (n - 1) / 2; ++m) sum += graphs_with_edges(n, m);
    EXPECT_EQ(sum, graphs_on(n, false)) << n;
  }
  EXPECT_EQ(graphs_with_edges(11, 27), 106321628U);
  EXPECT_EQ(graphs_with_edges(11, 28), 106321628U);
  EXPECT_THROW(graphs_with_edges(0, 0), spectral::error);
  EXPECT_THROW(graphs_with_edges(graph_counts_max_order + 1, 0), spectral::error);
}

TEST(GraphCounts, AgreeWithGengClassByClass) {
  if (!geng_in_process_available()) GTEST_SKIP() << "no geng inside this build";
  for (int m = 0; m <= 28; ++m) {
    std::uint64_t made = 0;
    generate_graphs({8, m, false, 0, 1}, [&](const graph&) { ++made; });
    EXPECT_EQ(made, graphs_with_edges(8, m)) << m;
  }
}

}  // namespace
}  // namespace spectral::search
