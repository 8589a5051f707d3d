// The search's input: text that is not a graph refused with the input,
// the line and the graph in the message and as the error's fields; inputs
// that cannot be read refused naming them; graphs in memory numbered as
// the graph6 file holding them numbers them.
#include "input/graph_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "input/geng_in_process.h"
#include "input/geng_source.h"
#include "input/memory_source.h"
#include "search_fixture.h"

namespace spectral::search {
namespace {

// Reads every graph of the input; returns the error that ended it.
error refusal_of(graph_input& input) {
  input_graph g;
  try {
    while (input.next(g)) {
    }
  } catch (const error& refused) {
    return refused;
  }
  ADD_FAILURE() << "the input was read to its end";
  return error::failure("");
}

struct bad_text {
  input_format format;
  std::string text;
  std::string message;  // after "in.txt, line "
  long long line;
  std::int64_t graph;
};

TEST(GraphInput, TextThatIsNoGraphNamesItsLineAndGraph) {
  const input_format g6 = input_format::graph6;
  const input_format catalogue = input_format::catalogue;
  const bad_text cases[] = {
      // A blank line takes no number, a graph of order 0 takes one.
      {g6, "D?{\n\n?\nD!!\n", "4: graph 3: character 2 is '!' (code 33), outside the graph6 range '?' to '~' (codes 63 to 126)", 4, 3},
      {g6, ">>graph6<<D~\n", "1: graph 1: a graph of order 5 takes 3 characters in graph6, this line has 2", 1, 1},
      {catalogue, "Graph 12, n = 2\n0 1\n1 5\n", "1: graph \"Graph 12, n = 2\": not the adjacency or Laplacian matrix of a simple graph", 1, 12},
      {catalogue, "\x01no number, 3\n0\n", "1: graph \"\\x01no number, 3\": the header holds no graph number before its comma", 1, 0},
      {catalogue, "Graph 4,\n\n0 1\n", "3: graph \"Graph 4,\": the input ends inside its matrix", 3, 4},
      {catalogue, "Graph 5\n0 1\n1 0 1\n", "3: graph \"Graph 5\": a row of 3 numbers where its first row has 2", 3, 5},
      {catalogue, "Graph 6\n0 x\x7f\n", "2: graph \"Graph 6\": \"x\\x7f\" is not a matrix entry", 2, 6},
      {catalogue, "Graph 7\n" + std::string(1100, '0') + "\n", "2: graph \"Graph 7\": a matrix row far too long", 2, 7},
  };
  search_test::scratch dir;
  const std::string name = dir.path() + "/in.txt";
  for (const bad_text& c : cases) {
    dir.write("in.txt", c.text);
    graph_input input(name, c.format);
    const error refused = refusal_of(input);
    EXPECT_EQ(refused.kind(), error_kind::input) << c.text;
    EXPECT_EQ(refused.what(), name + ", line " + c.message) << c.text;
    EXPECT_EQ(refused.file(), name) << c.text;
    EXPECT_EQ(refused.line(), c.line) << c.text;
    EXPECT_EQ(refused.graph(), c.graph) << c.text;
  }
}

TEST(GraphInput, InputThatCannotBeReadIsNamed) {
  search_test::scratch dir;
  const std::string missing = dir.path() + "/missing.g6";
  try {
    graph_input input(missing, input_format::graph6);
    ADD_FAILURE() << "a missing file was opened";
  } catch (const error& refused) {
    EXPECT_EQ(refused.kind(), error_kind::input);
    EXPECT_EQ(refused.what(), "cannot open \"" + missing + "\": No such file or directory");
    EXPECT_EQ(refused.system_code(), ENOENT);
  }
  // A directory opens, and its first read fails.
  const std::string directory = dir.path() + "/graphs";
  ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
  for (const input_format format : {input_format::graph6, input_format::catalogue}) {
    graph_input input(directory, format);
    const error refused = refusal_of(input);
    EXPECT_EQ(refused.kind(), error_kind::input);
    EXPECT_EQ(refused.what(), "reading " + directory + " failed: it is a directory, not a file of graphs");
    EXPECT_EQ(refused.file(), directory);
    EXPECT_EQ(refused.system_code(), EISDIR);
  }
}

// The Python module's graphs: numbered, lined and left out (order 0) as
// the graph6 file holding them one to a line would have them.
TEST(GraphInput, GraphsInMemoryAreNumberedAsTheirGraph6File) {
  std::vector<std::string> lines = search_test::all_graphs(4);
  lines.insert(lines.begin() + 3, "?");
  lines.push_back("?");
  lines.push_back("A_");
  std::vector<graph> graphs;
  std::string text;
  for (const std::string& line : lines) {
    graphs.emplace_back();
    ASSERT_EQ(graph6::decode_line(line, graphs.back()).status, graph6::decode_status::graph) << line;
    text += line + "\n";
  }
  search_test::scratch dir;
  dir.write("graphs.g6", text);
  graph_input from_file(dir.path() + "/graphs.g6", input_format::graph6);
  graph_input from_memory(std::make_unique<memory_source>(graphs));
  input_graph a;
  input_graph b;
  int read = 0;
  while (from_file.next(a)) {
    ASSERT_TRUE(from_memory.next(b));
    EXPECT_EQ(b.number, a.number);
    EXPECT_EQ(b.line, a.line);
    EXPECT_EQ(graph6_name(b.g), graph6_name(a.g));
    ++read;
  }
  EXPECT_FALSE(from_memory.next(b));
  EXPECT_EQ(read, static_cast<int>(lines.size()) - 2);
  EXPECT_EQ(from_memory.empty_graphs(), 2);
  EXPECT_EQ(from_file.empty_graphs(), 2);
}

// Copies under another labelling are left out on every order, either side
// of the 11 vertices whose key is packed into 64 bits: a graph, a graph
// with one edge fewer (not isomorphic), then the first relabelled twice by
// a random permutation.  The graphs read keep their numbers, the copies
// name the graph they copy, and keep_copies reads all four.
TEST(GraphInput, IsomorphicCopiesAreLeftOutOnEveryOrder) {
  std::mt19937 random(24);
  for (const int n : {3, 10, 11, 12, 30, 62}) {
    graph g;
    g.order = n;
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        if (random() % 2 != 0 || j == i + 1) g.connect(i, j);  // a path keeps an edge to drop
      }
    }
    graph fewer = g;
    fewer.rows[0] &= ~std::uint64_t{2};
    fewer.rows[1] &= ~std::uint64_t{1};
    std::vector<graph> graphs = {g, fewer};
    for (int copy = 0; copy < 2; ++copy) {
      std::vector<int> to(static_cast<std::size_t>(n));
      std::iota(to.begin(), to.end(), 0);
      std::shuffle(to.begin(), to.end(), random);
      graph moved;
      moved.order = n;
      for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
          if (g.adjacent(i, j)) moved.connect(to[i], to[j]);
        }
      }
      graphs.push_back(moved);
    }
    graph_input input(std::make_unique<memory_source>(graphs));
    std::vector<std::int64_t> read;
    for (input_graph next; input.next(next);) read.push_back(next.number);
    EXPECT_EQ(read, (std::vector<std::int64_t>{1, 2})) << n;
    ASSERT_EQ(input.copies().found().size(), 2U) << n;
    for (const graph_copy& c : input.copies().found()) {
      EXPECT_EQ(c.first, 1) << n;
      EXPECT_EQ(graph6_name(c.g), graph6_name(graphs[static_cast<std::size_t>(c.number - 1)])) << n;
    }
    EXPECT_EQ(input.checks().copies(), 2) << n;
    graph_input kept(std::make_unique<memory_source>(graphs));
    kept.keep_copies();
    int all = 0;
    for (input_graph next; kept.next(next);) ++all;
    EXPECT_EQ(all, 4) << n;
  }
}

// Every labelled graph on 1 to 6 vertices, read in one input: exactly one
// of each isomorphism class is kept (1, 2, 4, 11, 34 and 156), the first
// of its class, so the packed keys tell every pair of classes apart
// and the table's probes, asked ahead, find every key.
TEST(GraphInput, EveryLabelledGraphLeavesOneOfEachClass) {
  std::vector<graph> graphs;
  for (int n = 1; n <= 6; ++n) {
    const std::vector<graph> labelled = search_test::every_labelled_graph(n);
    graphs.insert(graphs.end(), labelled.begin(), labelled.end());
  }
  graph_input input(std::make_unique<memory_source>(graphs));
  std::vector<int> kept_of_order(7, 0);
  for (input_graph next; input.next(next);) ++kept_of_order[static_cast<std::size_t>(next.g.order)];
  EXPECT_EQ(kept_of_order, (std::vector<int>{0, 1, 2, 4, 11, 34, 156}));
  EXPECT_EQ(input.copies().found().size(), graphs.size() - 208);
}

// A reading told the places of the copies an earlier reading found leaves
// out the same graphs, labelling none: the places count neither graphs of
// order 0 nor, with --connected, graphs that are not connected.
TEST(GraphInput, CopiesLeftOutByTheirPlacesAreThoseTheLabellingFound) {
  const auto with_edges = [](int n, std::vector<std::pair<int, int>> edges) {
    graph g;
    g.order = n;
    for (const auto& [i, j] : edges) g.connect(i, j);
    return g;
  };
  const graph empty;
  // A path on 5 vertices, a path on 4 and an isolated vertex (not
  // connected), each again in another labelling, and a path on 4.
  const std::vector<graph> graphs = {with_edges(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}),
                                     empty,
                                     with_edges(5, {{1, 2}, {2, 3}, {3, 4}}),
                                     with_edges(5, {{0, 1}, {1, 2}, {2, 3}}),
                                     empty,
                                     with_edges(5, {{0, 2}, {2, 4}, {4, 1}, {1, 3}}),
                                     with_edges(4, {{0, 1}, {1, 2}, {2, 3}})};
  for (const bool connected : {false, true}) {
    const auto numbers = [&](graph_input& input) {
      if (connected) input.leave_out_disconnected(nullptr);
      std::vector<std::int64_t> read;
      for (input_graph next; input.next(next);) read.push_back(next.number);
      return read;
    };
    graph_input labelled(std::make_unique<memory_source>(graphs));
    const std::vector<std::int64_t> kept = numbers(labelled);
    // Graphs 1 and 3 are copied by 6 and 4, at places 3 and 2; with
    // --connected 3 and 4 are left out, and 6 is at place 1.
    using numbers_t = std::vector<std::int64_t>;
    using places_t = std::vector<std::uint64_t>;
    EXPECT_EQ(kept, (connected ? numbers_t{1, 7} : numbers_t{1, 3, 7})) << connected;
    EXPECT_EQ(labelled.copy_places(), (connected ? places_t{1} : places_t{2, 3})) << connected;
    graph_input told(std::make_unique<memory_source>(graphs));
    told.leave_out_copies_at(labelled.copy_places());
    EXPECT_EQ(numbers(told), kept) << connected;
    EXPECT_TRUE(told.copies().found().empty()) << connected;
  }
}

// A part from nauty-geng is geng's output for that part, numbered from 1;
// a source left before the end of geng's output ends geng and waits for it.
TEST(GengSource, APartIsGengsOutputAndMayBeLeftEarly) {
  if (std::string(NAUTY_GENG).empty()) GTEST_SKIP() << "nauty-geng not installed";
  search_test::scratch dir;
  const search_test::run_result expected = dir.run("'" + std::string(NAUTY_GENG) + "' -q 6 1/3");
  ASSERT_EQ(expected.status, 0);
  std::string read;
  {
    graph_input part(std::make_unique<geng_source>(6, 1, 3));
    input_graph g;
    for (std::int64_t number = 1; part.next(g); ++number) {
      EXPECT_EQ(g.number, number);
      read += graph6_name(g.g) + "\n";
    }
  }
  EXPECT_EQ(read, expected.out);
  graph_input left(std::make_unique<geng_source>(10, 0, 1));
  input_graph first;
  ASSERT_TRUE(left.next(first));
}

// The geng inside makes nauty-geng's graphs in nauty-geng's order: whole,
// by edge class, connected, by res/mod share; two threads may each run one
// at once.
TEST(GengInProcess, MakesWhatNautyGengWritesInItsOrder) {
  if (std::string(NAUTY_GENG).empty()) GTEST_SKIP() << "nauty-geng not installed";
  if (!geng_in_process_available()) GTEST_SKIP() << "no geng inside this build";
  search_test::scratch dir;
  struct case_of {
    geng_request asked;
    std::string arguments;
  };
  const case_of cases[] = {
      {{6, -1, false, 0, 1}, "6"},        {{7, 10, false, 0, 1}, "7 10:10"}, {{7, -1, true, 0, 1}, "-c 7"},
      {{8, -1, false, 2, 5}, "8 2/5"},    {{8, 14, true, 3, 4}, "-c 8 14:14 3/4"}, {{1, -1, false, 0, 1}, "1"},
  };
  const auto made = [](const geng_request& asked) {
    std::string text;
    generate_graphs(asked, [&](const graph& g) { text += graph6_name(g) + "\n"; });
    return text;
  };
  for (const case_of& c : cases) {
    const search_test::run_result expected = dir.run("'" + std::string(NAUTY_GENG) + "' -q " + c.arguments);
    ASSERT_EQ(expected.status, 0) << c.arguments;
    EXPECT_EQ(made(c.asked), expected.out) << c.arguments;
  }
  std::string first;
  std::string second;
  std::thread other([&] { first = made(cases[3].asked); });
  second = made(cases[4].asked);
  other.join();
  EXPECT_EQ(first, made(cases[3].asked));
  EXPECT_EQ(second, made(cases[4].asked));
}

// What the receiver throws ends its calls and comes back out once geng has
// ended; the thread's next run starts afresh.
TEST(GengInProcess, AFailureInTheReceiverComesBackOut) {
  if (!geng_in_process_available()) GTEST_SKIP() << "no geng inside this build";
  int calls = 0;
  const auto third_fails = [&](const graph&) {
    if (++calls == 3) throw error::failure("the third graph");
  };
  EXPECT_THROW(generate_graphs({6, -1, false, 0, 1}, third_fails), spectral::error);
  EXPECT_EQ(calls, 3);
  int graphs = 0;
  generate_graphs({6, -1, false, 0, 1}, [&](const graph&) { ++graphs; });
  EXPECT_EQ(graphs, 156);
  EXPECT_THROW(generate_graphs({33, -1, false, 0, 1}, [](const graph&) {}), spectral::error);
  // Edge classes that hold no graph make none (geng itself would end the
  // process on them).
  for (const geng_request& empty : {geng_request{6, 16, false, 0, 1}, geng_request{6, 4, true, 0, 1}}) {
    generate_graphs(empty, [](const graph&) { ADD_FAILURE() << "a graph of an empty class"; });
  }
}

}  // namespace
}  // namespace spectral::search
