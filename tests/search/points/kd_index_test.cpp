// The kd index against every pair by brute force, on inputs the program
// tests do not reach: orders mixed in one input (so trace classes of very
// different sizes, some of one graph), repeated graphs, and a graph alone.
#include "points/kd_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "input/graph_names.h"
#include "points/screened_spectra.h"
#include "points/spectra_table.h"
#include "search_fixture.h"

namespace spectral::search {
namespace {

// The join finds every pair surely inside the radius once, as (a, b) with
// a < b, and none surely outside.
void check_join_against_all_pairs(const search_points& table, const kd_index& index, int ranks) {
  const double tolerance = table.slack();
  for (const double radius : {1e-8, 0.5, 2.0, 2.0 + 1e-8, 3.5, 40.0}) {
    std::set<std::pair<std::uint32_t, std::uint32_t>> in;
    for (int rank = 0; rank < ranks; ++rank) {
      std::mutex lock;
      index.pairs_within(radius, 2, task_share{rank, ranks}, [&](std::uint32_t a, std::uint32_t b, int worker) {
        const std::lock_guard<std::mutex> hold(lock);
        EXPECT_LT(a, b);
        EXPECT_TRUE(worker == 0 || worker == 1);
        EXPECT_TRUE(in.insert({a, b}).second) << "pair " << a << ", " << b << " found twice";
      });
    }
    for (std::uint32_t a = 0; a < table.size(); ++a) {
      for (std::uint32_t b = a + 1; b < table.size(); ++b) {
        const long double d = table.distance(a, b);
        if (d < radius - tolerance) {
          EXPECT_EQ(in.count({a, b}), 1U) << a << " " << b << " r " << radius;
        } else if (d > radius + tolerance) {
          EXPECT_EQ(in.count({a, b}), 0U) << a << " " << b << " r " << radius;
        }
      }
    }
  }
}

// The radius search finds every graph surely inside and none surely
// outside (the exact distance against the radius, allowing the rows' slack,
// at least the doubles' 1e-9), and nearest_other is the least exact
// distance to another graph.
void check_against_all_pairs(const search_points& table, const kd_index& index) {
  const double tolerance = std::max(1e-9, table.slack());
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
    // nearest_within: the radius search at the least distance plus the
    // margin, g itself among them, in one walk; nothing for a graph alone.
    for (const double margin : {2 * table.slack(), 0.5, 2.0}) {
      index.nearest_within(g, margin, found);
      if (std::isinf(least)) {
        EXPECT_TRUE(found.empty()) << g;
        continue;
      }
      std::set<std::uint32_t> in;
      for (const auto& [h, d] : found) EXPECT_TRUE(in.insert(h).second) << "graph " << h << " found twice";
      for (std::size_t h = 0; h < table.size(); ++h) {
        const long double d = table.distance(g, h);
        const std::size_t times = in.count(static_cast<std::uint32_t>(h));
        if (d <= least || d < least + margin - 2 * tolerance) {
          EXPECT_EQ(times, 1U) << g << " " << h << " margin " << margin;
        } else if (d > least + margin + 2 * tolerance) {
          EXPECT_EQ(times, 0U) << g << " " << h << " margin " << margin;
        }
      }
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

// nearest_beyond(g, beyond, under) is the least double distance in
// (beyond, under) from g: a graph at it exists, and none lies surely
// inside the interval and surely nearer.  neighbours --min decides its
// one radius query on it.
void check_nearest_beyond(const search_points& table, const kd_index& index) {
  const double tolerance = std::max(1e-9, table.slack());
  const double none = std::numeric_limits<double>::infinity();
  for (std::size_t g = 0; g < table.size(); ++g) {
    for (const auto& [beyond, under] : {std::pair{tolerance, none}, std::pair{0.5, none}, std::pair{2.0, 3.5}}) {
      const double found = index.nearest_beyond(g, beyond, under);
      bool at_it = false;
      for (std::size_t h = 0; h < table.size(); ++h) {
        const double d = static_cast<double>(table.distance(g, h));
        if (h != g && d > beyond + tolerance && d < under - tolerance) {
          EXPECT_LE(found, d + tolerance) << g << " " << h << " beyond " << beyond;
        }
        at_it = at_it || std::fabs(d - found) <= tolerance;
      }
      if (std::isinf(found)) continue;
      EXPECT_GT(found, beyond) << g;
      EXPECT_LT(found, under) << g;
      EXPECT_TRUE(at_it) << g << " beyond " << beyond << ": no graph at " << found;
    }
  }
}

spectra_table table_of(const search_test::scratch& dir, const std::string& graph6_lines, matrix_kind kind,
                       graph_names& names) {
  dir.write("graphs.g6", graph6_lines);
  graph_input input(dir.path() + "/graphs.g6", input_format::graph6);
  input.keep_copies();  // the repeated lines are the equal spectra these tests search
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
    check_nearest_beyond(table, index);
    check_join_against_all_pairs(table, index, 1);
    check_join_against_all_pairs(table, index, 3);
  }
}

// The double spectra stand in for the exact ones in the search; every
// distance it reports is still the exact one, and an exact spectrum is
// computed only for a graph whose distance was asked for.
TEST(KdIndex, ScreenedSpectraSearchLikeTheExactOnes) {
  const std::string lines = search_test::mixed_orders_graph6();
  search_test::scratch dir;
  dir.write("graphs.g6", lines);
  for (const matrix_kind kind :
       {matrix_kind::adjacency, matrix_kind::laplacian, matrix_kind::signless_laplacian, matrix_kind::seidel}) {
    graph_names exact_names(false);
    graph_names screened_names(false);
    const spectra_table exact = table_of(dir, lines, kind, exact_names);
    graph_input input(dir.path() + "/graphs.g6", input_format::graph6);
    input.keep_copies();
    const screened_spectra screened(input, kind, 2, screened_names);
    ASSERT_EQ(screened.size(), exact.size());
    // The float rows' rounding: 2^-23 of the largest sum |x| (at most 2 * 62
    // * 61 here), and the double spectra's bound.
    EXPECT_LT(screened.slack(), 1e-3);
    EXPECT_EQ(screened.exact_count(), 0U);
    EXPECT_EQ(screened.distance(3, 7), exact.distance(3, 7));
    EXPECT_EQ(screened.exact_count(), 2U);
    // The trees read the float rows in place, and the join copies them as
    // floats: the same points as the double rows they widen to.
    ASSERT_NE(screened.float_rows(), nullptr);
    const kd_index index(screened);
    check_against_all_pairs(screened, index);
    check_nearest_beyond(screened, index);
    check_join_against_all_pairs(screened, index, 2);
    for (std::size_t a = 0; a < exact.size(); a += 7) {
      for (std::size_t b = 0; b < exact.size(); ++b) {
        ASSERT_EQ(screened.distance(a, b), exact.distance(a, b)) << a << " " << b;
      }
    }
  }
}

TEST(KdIndex, OneGraphAloneAndTwoCopies) {
  search_test::scratch dir;
  for (const std::string& lines : {std::string("E~~w\n"), std::string("E~~w\nE~~w\n"), std::string("E~~w\nA_\n")}) {
    graph_names names(false);
    const spectra_table table = table_of(dir, lines, matrix_kind::signless_laplacian, names);
    const kd_index index(table);
    check_against_all_pairs(table, index);
    check_nearest_beyond(table, index);
    check_join_against_all_pairs(table, index, 2);
  }
}

}  // namespace
}  // namespace spectral::search
