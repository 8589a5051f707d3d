// The cospectral engine on a table of keys built by hand: equal keys, and
// only equal ones, make a class (keys that are prefixes of each other or
// differ in a trailing zero byte stay apart), each class in input order,
// the classes by their first graph; the same with the keys spread over
// blocks of four bytes, and over two tables joined.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <algorithm>
#include <memory>

#include "commands/cospectral.h"
#include "commands/cospectral_generated.h"
#include "error.h"
#include "input/geng_in_process.h"
#include "input/geng_source.h"

namespace spectral::search {
namespace {

TEST(CospectralEngine, EqualKeysMakeTheClassesInInputOrder) {
  const std::vector<std::string> keys = {"b", "a", "b", "ab", "a", "b", "c", std::string("a\0", 2), ""};
  key_table whole;
  key_table first(2);
  key_table rest(2);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(keys[k].data());
    (k < 4 ? first : rest).add(bytes, keys[k].size());
    whole.add(bytes, keys[k].size());
  }
  first.append(rest);  // the tables of two workers, one after the other
  for (const key_table* table : {&whole, &first}) {
    const key_groups groups = group_by_key(*table);
    std::vector<std::vector<std::uint32_t>> classes;
    for (const key_groups::span& c : groups.classes) classes.emplace_back(groups.members(c), groups.members(c) + c.size);
    EXPECT_EQ(classes, (std::vector<std::vector<std::uint32_t>>{{0, 2, 5}, {1, 4}}));
    EXPECT_EQ(groups.counts.graphs, 9U);
    EXPECT_EQ(groups.counts.with_mate, 5U);
    EXPECT_EQ(groups.counts.distinct, 6U);
    EXPECT_EQ(groups.counts.classes, 2U);
    EXPECT_EQ(groups.counts.classes_of_size, (std::map<std::uint64_t, std::uint64_t>{{2, 1}, {3, 1}}));
  }
  const key_groups none = group_by_key(key_table());
  EXPECT_TRUE(none.classes.empty());
  EXPECT_EQ(none.counts.distinct, 0U);
  const unsigned char five[5] = {1, 2, 3, 4, 5};
  EXPECT_THROW(first.add(five, 5), spectral::error);  // longer than a block
}

TEST(CospectralEngine, AClearedTableStartsAgainAtIndexZero) {
  key_table table(2);
  const unsigned char bytes[4] = {1, 2, 3, 4};
  for (int k = 0; k < 3; ++k) table.add(bytes, 4);
  table.clear();
  table.add(bytes + 1, 2);
  ASSERT_EQ(table.size(), 1U);
  EXPECT_EQ(std::vector<unsigned char>(table.key(0), table.key(0) + table.length(0)), (std::vector<unsigned char>{2, 3}));
}

// What a run hands its sink: the counts, and the classes by graph6 form,
// each sorted and the classes by their first (the order of a run of
// generated graphs, whose input order depends on the split).
struct recorded_run : cospectral_sink {
  cospectral_counts found;
  std::vector<std::vector<std::string>> classes;
  void counts(const cospectral_counts& counts) override { found = counts; }
  void one_class(const std::vector<named_graph>& members) override {
    classes.emplace_back();
    for (const named_graph& g : members) classes.back().emplace_back(g.graph6);
    std::sort(classes.back().begin(), classes.back().end());
  }
  void sort_classes() { std::sort(classes.begin(), classes.end()); }
};

// Generated inside, by edge class and share, on 1, 2, 3 and 5 threads: the
// counts and classes of the one-table engine reading nauty-geng's output.
TEST(CospectralGenerated, AgreesWithTheOneTableOverNautyGengsOutput) {
  if (std::string(NAUTY_GENG).empty()) GTEST_SKIP() << "nauty-geng not installed";
  if (!geng_in_process_available()) GTEST_SKIP() << "no geng inside this build";
  struct case_of {
    int order;
    matrix_kind kind;
    bool connected;
  };
  const case_of cases[] = {
      {7, matrix_kind::adjacency, false},          {8, matrix_kind::laplacian, false},
      {8, matrix_kind::signless_laplacian, true},  {8, matrix_kind::generalized, false},
      {7, matrix_kind::seidel, false},             {7, matrix_kind::normalized_laplacian, false},
      {9, matrix_kind::adjacency, false},
  };
  for (const case_of& c : cases) {
    question asked;
    asked.matrix = c.kind;
    asked.list = true;
    asked.names = naming::graph6;
    recorded_run expected;
    graph_input read(std::make_unique<geng_source>(c.order, 0, 1, c.connected));
    find_cospectral(asked, read, 2, expected);
    expected.sort_classes();
    ASSERT_GT(expected.found.classes, 0U) << c.order;
    for (const int threads : {1, 2, 3, 5}) {
      recorded_run made;
      find_cospectral_generated(asked, {c.order, c.connected}, threads, made);
      const std::vector<std::vector<std::string>> listed = made.classes;
      made.sort_classes();
      EXPECT_EQ(listed, made.classes) << "the classes by their first graph";
      EXPECT_EQ(made.classes, expected.classes) << matrix_letter(c.kind) << " " << c.order << " on " << threads;
      EXPECT_EQ(made.found.graphs, expected.found.graphs);
      EXPECT_EQ(made.found.with_mate, expected.found.with_mate);
      EXPECT_EQ(made.found.distinct, expected.found.distinct);
      EXPECT_EQ(made.found.classes_of_size, expected.found.classes_of_size);
    }
  }
}

}  // namespace
}  // namespace spectral::search
