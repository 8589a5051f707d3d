// Isomorphic copies in the input: left out of classes, pairs and
// neighbours with a warning naming both graphs, named after their first in
// a class; the same in parts and under mpirun; --keep-copies the old
// reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph6.h"
#include "search_fixture.h"

namespace {

using search_test::run_result;
using search_test::scratch;

const std::string search = std::string("'") + SEARCH_PROGRAM + "' --threads 2 ";
const std::string mpirun = MPIRUN;

// K_{1,4} (centre 4) and C4 + K1 (the cycle 0123) are A-cospectral mates;
// then C4 + K1 again as the cycle 1234 and K_{1,4} with centre 0: copies.
// The graph6 line of g with vertex v renamed n - 1 - v.
std::string reversed(const std::string& line) {
  spectral::graph6::graph g;
  EXPECT_EQ(spectral::graph6::decode_line(line, g).status, spectral::graph6::decode_status::graph);
  spectral::graph6::graph out;
  out.order = g.order;
  for (int i = 0; i < g.order; ++i) {
    for (int j = i + 1; j < g.order; ++j) {
      if (g.adjacent(i, j)) out.connect(g.order - 1 - i, g.order - 1 - j);
    }
  }
  return spectral::graph6::encode(out);
}

const char* const mates_and_copies = "D?{\nDl?\nDHS\nDs_\n";

// Every command that compares graphs, on the file: the copies are not
// there, but for the class that names them.
TEST(Copies, LeftOutOfEveryAnswerAndNamedInTheirClass) {
  struct command_case {
    const char* arguments;
    const char* out;
  };
  const command_case cases[] = {
      {"cospectral --list --matrix A",
       "graphs: 2\ngraphs with a cospectral mate: 2\ndistinct spectra: 1\nclasses of cospectral graphs: 1\n"
       "classes of 2 graphs: 1\n1=4 2=3\n"},
      {"cospectral --list --matrix A --names graph6",
       "graphs: 2\ngraphs with a cospectral mate: 2\ndistinct spectra: 1\nclasses of cospectral graphs: 1\n"
       "classes of 2 graphs: 1\nD?{=Ds_ Dl?=DHS\n"},
      {"below 1e-9 --matrix A", "1, 2 : 0\n"},
      {"nearest 1 --matrix L", "1, 2 : 4\n"},  // L: 0 1 1 1 5 and 0 0 2 2 4
      {"neighbours --matrix A", "graphs: 2\nlargest distance to a nearest graph: 0 (graph 1)\n"
       "smallest distance to a nearest graph: 0 (graph 1)\n1 : 2 : 0\n2 : 1 : 0\n"},
      {"energy --list --matrix A", "1 : 4\n2 : 4\n"},
  };
  scratch dir;
  dir.write("g.g6", mates_and_copies);
  const std::string warned =
      "spectral_search: g.g6, line 3: warning: graph 3 is isomorphic to graph 2, a copy of it; left out (the "
      "answers name graph 2 once)\n"
      "spectral_search: warning: g.g6: 2 isomorphic copies of earlier graphs left out in all\n";
  for (const command_case& c : cases) {
    const run_result r = dir.run(search + c.arguments + " g.g6");
    EXPECT_EQ(r.status, 0) << c.arguments << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.arguments;
    EXPECT_EQ(r.err, warned) << c.arguments;
  }
  // --keep-copies: the four graphs as read, the copies at distance 0.
  const run_result kept = dir.run(search + "below 1e-9 --matrix A --keep-copies g.g6");
  EXPECT_EQ(kept.out, "1, 2 : 0\n1, 3 : 0\n1, 4 : 0\n2, 3 : 0\n2, 4 : 0\n3, 4 : 0\n");
  EXPECT_EQ(kept.err, "");
}

// A run in parts, and under mpirun on 1, 2 and 3 ranks, leaves out the
// same graphs as one pass and writes the same bytes, whichever part a
// copy and its first fall in.
TEST(Copies, TheSameInPartsAndUnderMpirun) {
  scratch dir;
  std::string text;
  const std::vector<std::string> six = search_test::all_graphs(6);
  for (const std::string& line : six) text += line + "\n";
  text += mates_and_copies;
  // Every graph on 6 vertices read again at the end, its vertices in
  // reverse order: 156 more copies.
  for (const std::string& line : six) text += reversed(line) + "\n";
  dir.write("g.g6", text);
  const std::vector<std::string> commands = {"cospectral --list --matrix A", "below 0.5 --matrix A",
                                             "neighbours --matrix L"};
  for (const std::string& command : commands) {
    const run_result alone = dir.run(search + command + " g.g6");
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_NE(alone.err.find("158 isomorphic copies"), std::string::npos) << alone.err;
    const run_result parts = dir.run(search + command + " --parts 3 g.g6");
    ASSERT_EQ(parts.status, 0) << parts.err;
    EXPECT_EQ(parts.out, alone.out) << command;
    EXPECT_EQ(parts.err, alone.err) << command;
    if (mpirun.empty()) continue;
    for (int p : {1, 2, 3}) {
      const std::string ranks = "'" + mpirun +
                                "' --allow-run-as-root --oversubscribe --mca btl_vader_single_copy_mechanism none" +
                                " --mca orte_tmpdir_base \"$PWD/.ompi" + std::to_string(p) + "\" -np " +
                                std::to_string(p) + " " + search;
      const run_result split = dir.run(ranks + command + " --output out.txt g.g6");
      ASSERT_EQ(split.status, 0) << split.err;
      EXPECT_EQ(dir.read("out.txt"), alone.out) << command << ", " << p << " ranks";
    }
  }
}

}  // namespace
