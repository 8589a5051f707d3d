// spectral_search against the distance tools on every graph of 5 and 6
// vertices, against published counts, and on bad input.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "search_fixture.h"

namespace {

using search_test::all_graphs;
using search_test::catalogue_of;
using search_test::distances_of;
using search_test::run_result;
using search_test::scratch;
using search_test::sorted_lines;

const std::string search = SEARCH_PROGRAM;

struct tool {
  const char* matrix;   // spectral_search --matrix
  const char* program;  // the distance tool
  const char* report;   // its report of queries 4 and 5
  const char* all_report;  // its report of query 1
};

const tool tools[] = {
    {"Q", SLAPLACIAN_TOOL, "slaplacian_result.txt", "slaplacian_result.txt"},
    {"L", LAPLACIAN_TOOL, "laplacian_result.txt", "laplacian_result.txt"},
    {"A", ADJACENCY_TOOL, "dist_less_largest.txt", "all_distances.txt"},
};

std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The tool's report for menu answers, run in a directory holding graphs.txt.
std::string tool_report(const scratch& dir, const tool& t, const std::string& answers, const char* report) {
  const run_result r = dir.run(std::string("'") + t.program + "'", answers);
  EXPECT_EQ(r.status, 0) << r.err;
  return dir.read(report);
}

class AgainstDistanceTools : public ::testing::TestWithParam<int> {};

// below D: the same set of lines as the tool's "less than D" report;
// nearest K: the same multiset of distances as its K least.
TEST_P(AgainstDistanceTools, BelowAndNearestMatchTheTools) {
  const std::vector<std::string> graphs = all_graphs(GetParam());
  scratch dir;
  dir.write("graphs.txt", catalogue_of(graphs));
  dir.write("graphs.g6", join(graphs));
  for (const tool& t : tools) {
    for (const char* d : {"1e-9", "0.5", "1", "2", "3"}) {
      const std::string expected = tool_report(dir, t, std::string("4\n") + d + "\n1\n7\n", t.report);
      const run_result mine = dir.run("'" + search + "' below " + d + " graphs.g6 --matrix " + t.matrix);
      ASSERT_EQ(mine.status, 0) << mine.err;
      EXPECT_EQ(sorted_lines(mine.out), sorted_lines(expected)) << t.matrix << " below " << d;
      // The lines come sorted by distance.
      const std::vector<long double> in_order = distances_of(mine.out);
      EXPECT_TRUE(std::is_sorted(in_order.begin(), in_order.end()));
    }
    for (const char* k : {"1", "40", "1000"}) {
      const std::string expected = tool_report(dir, t, std::string("5\n") + k + "\n1\n7\n",
                                               t.matrix[0] == 'A' ? "k_distances.txt" : t.report);
      const run_result mine = dir.run("'" + search + "' --matrix " + t.matrix + " nearest " + k + " graphs.g6");
      ASSERT_EQ(mine.status, 0) << mine.err;
      EXPECT_EQ(distances_of(mine.out), distances_of(expected)) << t.matrix << " nearest " << k;
    }
  }
}

// neighbours: each graph's distance is the least of the tool's distances
// from it, written the same way, and its neighbours are among the graphs the
// tool shows at that distance (the report's 12 digits can show as equal
// distances that differ in long double, which the search tells apart).
TEST_P(AgainstDistanceTools, NeighboursAreTheToolsLeastDistances) {
  const std::vector<std::string> graphs = all_graphs(GetParam());
  scratch dir;
  dir.write("graphs.txt", catalogue_of(graphs));
  for (const tool& t : tools) {
    std::istringstream all(tool_report(dir, t, "1\n7\n", t.all_report));
    std::map<int, std::pair<long double, std::set<int>>> least;
    std::map<int, std::string> least_text;
    int a = 0;
    int b = 0;
    char comma = 0;
    char colon = 0;
    std::string text;
    while (all >> a >> comma >> b >> colon >> text) {
      const long double d = std::strtold(text.c_str(), nullptr);
      for (const auto& [g, h] : {std::pair{a, b}, std::pair{b, a}}) {
        auto it = least.find(g);
        if (it == least.end() || d < it->second.first) {
          least[g] = {d, {h}};
          least_text[g] = text;
        } else if (d == it->second.first) {
          it->second.second.insert(h);
        }
      }
    }
    const run_result mine = dir.run("'" + search + "' neighbours --catalogue graphs.txt --matrix " + std::string(t.matrix));
    ASSERT_EQ(mine.status, 0) << mine.err;
    std::istringstream lines(mine.out);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
      if (line.find("graph") != std::string::npos) continue;  // the summary
      std::istringstream fields(line);
      int g = 0;
      fields >> g >> colon;
      std::set<int> mates;
      std::string word;
      while (fields >> word && word != ":") mates.insert(std::stoi(word));
      fields >> text;
      EXPECT_EQ(text, least_text[g]) << t.matrix << " graph " << g;
      EXPECT_FALSE(mates.empty()) << t.matrix << " graph " << g;
      for (const int h : mates) EXPECT_EQ(least[g].second.count(h), 1U) << t.matrix << " graph " << g << " mate " << h;
      ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(graphs.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(AllGraphs, AgainstDistanceTools, ::testing::Values(5, 6));

// The histogram counts every pair once, and its cumulative counts sit
// between the "less than" counts just below and just above each edge.
TEST(Histogram, CountsAgreeWithBelowAtEveryEdge) {
  const std::vector<std::string> graphs = all_graphs(6);
  scratch dir;
  dir.write("graphs.g6", join(graphs));
  const unsigned long long pairs = graphs.size() * (graphs.size() - 1) / 2;
  for (const char* matrix : {"L", "A"}) {
    for (const double width : {0.25, 1.0}) {
      std::ostringstream command;
      command << "'" << search << "' histogram " << width << " --matrix " << matrix << " graphs.g6";
      const run_result h = dir.run(command.str());
      ASSERT_EQ(h.status, 0) << h.err;
      std::istringstream lines(h.out);
      std::string line;
      unsigned long long cumulative = 0;
      int edges_checked = 0;
      while (std::getline(lines, line)) {
        if (line.find(':') != std::string::npos) continue;
        std::istringstream fields(line);
        double low = 0;
        double high = 0;
        unsigned long long count = 0;
        fields >> low >> high >> count;
        cumulative += count;
        // Pairs with d < high - 1e-11 are all in; those with d < high + 1e-11
        // (below high + 2e-11) include every pair counted so far.
        const auto below = [&](double d) {
          std::ostringstream c;
          c.precision(17);
          c << "'" << search << "' below " << d << " --count --matrix " << matrix << " graphs.g6";
          const run_result r = dir.run(c.str());
          EXPECT_EQ(r.status, 0) << r.err;
          return std::stoull(r.out);
        };
        if (edges_checked++ < 12) {
          EXPECT_LE(below(high), cumulative) << matrix << " edge " << high;
          EXPECT_GE(below(high + 2e-11), cumulative) << matrix << " edge " << high;
        }
      }
      EXPECT_EQ(cumulative, pairs) << matrix << " width " << width;
    }
  }
}

TEST(Cospectral, CatalogueAndGraph6GiveTheSameClassesAndBelowFindsThem) {
  const std::vector<std::string> graphs = all_graphs(6);
  scratch dir;
  dir.write("graphs.txt", catalogue_of(graphs));
  dir.write("graphs.g6", join(graphs));
  for (const char* matrix : {"A", "L", "Q", "S"}) {
    const std::string m = std::string(" --matrix ") + matrix;
    const run_result from_g6 = dir.run("'" + search + "' cospectral --list graphs.g6" + m);
    const run_result from_catalogue = dir.run("'" + search + "' --catalogue graphs.txt cospectral --list" + m);
    ASSERT_EQ(from_g6.status, 0) << from_g6.err;
    EXPECT_EQ(from_g6.out, from_catalogue.out);
    // The graphs in classes of two or more are those in pairs below 1e-9.
    const std::set<int> in_classes = search_test::graphs_in_classes(from_g6.out);
    const run_result near = dir.run("'" + search + "' below 1e-9 graphs.g6" + m);
    std::set<int> in_pairs;
    std::istringstream pairs(near.out);
    int a = 0;
    int b = 0;
    char comma = 0;
    char colon = 0;
    std::string d;
    while (pairs >> a >> comma >> b >> colon >> d) {
      in_pairs.insert(a);
      in_pairs.insert(b);
    }
    EXPECT_EQ(in_pairs, in_classes) << matrix;
  }
}

// Haemers and Spence: graphs with an adjacency-cospectral mate on 4..8
// vertices, and on 7 vertices for L and Q.
TEST(Cospectral, PublishedCounts) {
  const std::string geng = NAUTY_GENG;
  if (geng.empty()) GTEST_SKIP() << "nauty-geng not installed";
  scratch dir;
  const std::vector<std::tuple<int, const char*, const char*>> counts = {
      {4, "A", "0"},   {5, "A", "2"},   {6, "A", "10"},  {7, "A", "110"},
      {8, "A", "1722"}, {7, "L", "130"}, {7, "Q", "102"},
  };
  for (const auto& [order, matrix, expected] : counts) {
    const run_result r = dir.run("'" + geng + "' -q " + std::to_string(order) + " | '" + search +
                                 "' cospectral --matrix " + matrix);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(std::string("graphs with a cospectral mate: ") + expected + "\n"), std::string::npos)
        << order << " " << matrix << ":\n" << r.out;
  }
}

TEST(Names, Graph6NamesAreTheInputLines) {
  const std::vector<std::string> graphs = all_graphs(5);
  scratch dir;
  dir.write("graphs.g6", join(graphs));
  const run_result numbers = dir.run("'" + search + "' below 0.5 graphs.g6");
  const run_result names = dir.run("'" + search + "' below 0.5 graphs.g6 --names graph6");
  ASSERT_EQ(names.status, 0) << names.err;
  std::istringstream a(numbers.out);
  std::istringstream b(names.out);
  std::string x;
  std::string y;
  int lines = 0;
  while (std::getline(a, x) && std::getline(b, y)) {
    const int first = std::stoi(x.substr(0, x.find(',')));
    const int second = std::stoi(x.substr(x.find(", ") + 2));
    EXPECT_EQ(y, graphs[static_cast<std::size_t>(first - 1)] + ", " + graphs[static_cast<std::size_t>(second - 1)] +
                     x.substr(x.find(" : ")));
    ++lines;
  }
  EXPECT_GT(lines, 0);
}

// Bad input: a clear message with the line, no results on standard output.
TEST(Errors, BadInputIsRefusedWithNothingWritten) {
  scratch dir;
  dir.write("bad.g6", "D?{\nD~{\nD!!\nD?{\n");
  dir.write("big.g6", "D?{\n~??~\n");
  dir.write("bad.txt", "Graph 1, n = 2\n0 1\n1 5\n");
  dir.run("mkdir graphs");  // opens, and cannot be read
  struct bad_case {
    std::string arguments;
    int status;
    std::string message;
  };
  const bad_case cases[] = {
      {"cospectral bad.g6", 2, "line 3"},
      {"below 1 bad.g6", 2, "line 3"},
      {"cospectral big.g6", 2, "line 2"},
      {"cospectral --catalogue bad.txt", 2, "Graph 1"},
      {"cospectral missing.g6", 2, "missing.g6"},
      {"cospectral graphs", 2, "reading graphs failed"},
      {"below 1 < graphs", 2, "reading standard input failed"},
      {"cospectral --frobnicate", 1, "--frobnicate"},
      {"sideways 3", 1, "sideways"},
  };
  for (const bad_case& c : cases) {
    const run_result r = dir.run("'" + search + "' " + c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.arguments;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
  }
  // No graphs at all is no error.
  const run_result empty = dir.run("'" + search + "' below 1");
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out, "");
}

// A command line that cannot be used: one line saying why and where help
// is, not the whole help text.  A missing nauty-geng is said so.
TEST(Errors, RefusalsAreOneLineEach) {
  scratch dir;
  const std::pair<std::string, run_result> cases[] = {
      {"'" + search + "' cospectral --frobnicate",
       {1, "", "spectral_search: unknown option \"--frobnicate\"\ntry 'spectral_search --help'\n"}},
      {"'" + search + "' merge",
       {1, "", "spectral_search: merge needs the checkpoint directories of the parts\ntry 'spectral_search --help'\n"}},
      {"PATH=/nonexistent '" + search + "' below 1 --geng 5",
       {2, "", "spectral_search: nauty-geng is not installed (Debian: nauty), or not on PATH\n"}},
  };
  for (const auto& [command, expected] : cases) {
    const run_result r = dir.run(command);
    EXPECT_EQ(r.status, expected.status) << command;
    EXPECT_EQ(r.out, expected.out) << command;
    EXPECT_EQ(r.err, expected.err) << command;
  }
}

}  // namespace
