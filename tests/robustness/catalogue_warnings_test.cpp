// Catalogues whose graphs can be read but are not what the tool expects:
// each problem is one warning line on standard error, counted in a closing
// line, and the graphs are stored exactly as read; the exit status stays 0
// unless the pass ended early or skipped graphs.  Valid catalogues, the
// examples among them, stay silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "robustness_support.h"

namespace {

using test_support::run_result;
using test_support::work_dir;

// One row of the table: a catalogue, the tool that reads it and what the run must leave behind.
// The program alone decides the catalogue's file name and the menu input, so a row states neither.
struct warning_case {
  const char* name;
  const char* program;     // adjacency_distances or laplacian_energy
  std::string catalogue;
  // Each string is a piece searched for anywhere in standard error, in no fixed order. Two pieces
  // may belong to the same message, so the size of this list is not the number of warnings.
  std::vector<std::string> warnings;  // each must appear, one line each; none: stderr empty
  // Graph numbers in the order stored, repeats included: a graph without a number is stored as 0,
  // and a number seen twice appears twice.
  std::vector<std::int32_t> stored;
  int status = 0;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// warning_case; otherwise a failing case is printed as raw bytes.
void PrintTo(const warning_case& c, std::ostream* out) { *out << c.name; }

const char* const distance = "adjacency_distances";
const char* const energy = "laplacian_energy";

// In the edge_list row, "0 1" is taken as the header of graph 1, "1 2" and "2 3" as its matrix,
// and "3 0" as a header with no matrix after it, hence status 3.
std::vector<warning_case> cases() {
  const std::string k2 = "0 1\n1 0\n";
  // The Laplacian of the same single edge: each row sums to 0. Read as a Laplacian, k2 breaks two
  // rules at once: its off-diagonal entry is 1, and row 1 sums to 0 + 1 = 1.
  const std::string l2 = "1 -1\n-1 1\n";
  return {
      {"valid_adjacency", distance, "Graph 1, n = 2\n" + k2 + "Graph 2, n = 2\n0 0\n0 0\n", {}, {1, 2}},
      {"valid_laplacian_with_negative_zeros", energy, "Graph 1, n = 2\n" + l2 + "Graph 2, n = 2\n-0 -0\n-0 -0\n", {},
       {1, 2}},
      {"not_symmetric", distance, "Graph 1, n = 2\n0 1\n0 0\n",
       {"line 1: graph \"Graph 1, n = 2\": warning: graph 1: not the adjacency matrix of a graph: it is not symmetric"},
       {1}},
      {"entry_other_than_0_and_1", distance, "Graph 1, n = 2\n0 2\n2 0\n",
       {"warning: graph 1: not the adjacency matrix of a graph: it holds entries other than 0 and 1: entry (1, 2) is 2"},
       {1}},
      {"non_zero_diagonal", distance, "Graph 1, n = 2\n1 1\n1 0\n",
       {"warning: graph 1: not the adjacency matrix of a graph: its diagonal is not zero: entry (1, 1) is 1"}, {1}},
      {"adjacency_matrix_as_laplacian", energy, "Graph 1, n = 2\n" + k2,
       {"warning: graph 1: not a graph Laplacian: it holds entries other than 0 and -1 off the diagonal",
        "row 1 sums to 1, not 0"},
       {1}},
      {"laplacian_row_not_summing_to_zero", energy, "Graph 1, n = 2\n2 -1\n-1 1\n",
       {"warning: graph 1: not a graph Laplacian: row 1 sums to 1, not 0"}, {1}},
      {"stated_order_differs", distance, "Graph 1, n = 3\n" + k2,
       {"warning: graph 1: its header says n = 3 but its matrix has order 2"}, {1}},
      {"no_graph_number", distance, "Graph one, n = 2\n" + k2,
       {"graph \"Graph one, n = 2\": warning: graph 0: its header has no graph number"}, {0}},
      {"graph_number_seen_before", distance, "Graph 1\n" + k2 + "Graph 1\n" + k2,
       {"line 4: graph \"Graph 1\": warning: graph 1: graph number 1 was seen before, at line 1"}, {1, 1}},
      // graph6 read as a catalogue: no line holds a number, so the first
      // matrix never ends.
      {"graph6", distance, "A_\nBw\nCF\n",
       {"line 1: hint: this looks like graph6", "graph6_to_catalogue"}, {}, 3},
      {"edge_list", distance, "0 1\n1 2\n2 3\n3 0\n",
       {"line 1: hint: this looks like an edge list", "graph6_to_catalogue",
        "graph \"0 1\": warning: graph 1: not the adjacency matrix of a graph"},
       {1}, 3},
  };
}

class catalogue_warnings : public ::testing::TestWithParam<warning_case> {};

TEST_P(catalogue_warnings, are_one_line_each_and_counted) {
  const warning_case& c = GetParam();
  // Compared as strings, since == on two const char pointers would compare addresses.
  const bool energy_tool = std::string(c.program) == energy;
  const std::string catalogue = energy_tool ? "graphs_L.txt" : "graphs.txt";
  work_dir dir;
  dir.write(catalogue, c.catalogue);
  const run_result run = test_support::runProgram(test_support::programPath(c.program), dir, energy_tool ? "4\n" : "7\n");
  EXPECT_TRUE(run.exitedWith(c.status)) << run.describe();
  // The second argument depends on the tool, so a change to what either one stores in "array.dat"
  // has to be followed here.
  EXPECT_EQ(robustness::storedGraphNumbers(dir.read("array.dat"), energy_tool ? 544 : 528), c.stored);
  if (c.warnings.empty()) {
    EXPECT_EQ(run.err, "");
    return;
  }
  // Counted from the output rather than the table, so that the closing line is checked against
  // what the tool really printed. Hint lines lack the ": warning: " marker and do not count.
  std::int64_t warning_lines = 0;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": warning: ") != std::string::npos) ++warning_lines;
  }
  EXPECT_NE(run.err.find(std::string(c.program) + ": \"" + catalogue + "\", line"), std::string::npos);
  for (const std::string& part : c.warnings) {
    EXPECT_NE(run.err.find(part), std::string::npos) << part << "\n" << run.err;
  }
  std::size_t hints = 0;
  // Searching again from at + 1 steps past the match just found; from at it would find the same
  // one forever.
  for (std::size_t at = run.err.find("hint:"); at != std::string::npos; at = run.err.find("hint:", at + 1)) ++hints;
  EXPECT_LE(hints, 1u);
  // A run may give only a hint, as the graph6 row allows; no closing line is then required.
  if (warning_lines > 0) {
    const std::string closing = std::to_string(warning_lines) + (warning_lines == 1 ? " warning" : " warnings") +
                                " about the graphs; they were stored as read";
    EXPECT_NE(run.err.find(closing), std::string::npos) << closing << "\n" << run.err;
  }
}

// The names become parts of test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(table, catalogue_warnings, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<warning_case>& info) { return info.param.name; });

// Binary mode hands the file's bytes on unchanged, line ends included.
std::string example(const std::string& name) {
  std::ifstream in(std::string(EXAMPLES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example catalogues, and the graph6 converter's headers, are silent.
TEST(catalogue_warnings, examples_are_silent) {
  for (const char* program : {"slaplacian_distances", "laplacian_distances", "adjacency_distances"}) {
    // A fresh directory for each program, so that no tool meets the files another one wrote.
    work_dir dir;
    dir.write("graphs.txt", example("graphs.txt"));
    const run_result run = test_support::runProgram(test_support::programPath(program), dir, "7\n");
    EXPECT_TRUE(run.exitedWith(0)) << run.describe();
    EXPECT_EQ(run.err, "") << program;
  }
  work_dir dir;
  dir.write("graphs_L.txt", example("graphs_L.txt"));
  const run_result run = test_support::runProgram(test_support::programPath("laplacian_energy"), dir, "4\n");
  EXPECT_TRUE(run.exitedWith(0)) << run.describe();
  EXPECT_EQ(run.err, "");

  // A header with the graph's graph6 string after the comma.
  work_dir traced;
  // Orders, graph numbers and matrices are all valid here, so any warning could only come from the
  // extra text in the headers.
  traced.write("graphs.txt", "Graph 1, n = 2, A_\n0 1\n1 0\nGraph 2, n = 2, A?\n0 0\n0 0\n");
  const run_result quiet = test_support::runProgram(test_support::programPath("adjacency_distances"), traced, "7\n");
  EXPECT_TRUE(quiet.exitedWith(0)) << quiet.describe();
  EXPECT_EQ(quiet.err, "");
}

}  // namespace
