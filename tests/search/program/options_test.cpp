/*
 * Checks the command-line parser in process, without starting the program. Each test hands its
 * words to parse(), which calls parse_options, and then reads the fields of the options returned
 * or expects an error to be thrown. The tests create none of the graph files or checkpoint
 * directories the words name, so the accepted lines have to parse without them. Two tests reach
 * further: the default thread count depends on the cores the process may run on, and the help text
 * is checked along with the README read from README_PATH.
 */
#include "program/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "one_core.h"

namespace spectral::search {
namespace {

// Takes the words by value because the program's name is inserted in front, where argv[0] stands.
// The count is the vector's size and no null pointer follows the last word, as one would in main's
// argv, so the parser has to go by the count.
options parse(std::vector<const char*> words) {
  words.insert(words.begin(), "spectral_search");
  return parse_options(static_cast<int>(words.size()), words.data());
}

TEST(Options, OptionsMayStandBeforeOrAfterTheCommand) {
  const options a = parse({"--matrix", "Q", "below", "0.5", "--count"});
  const options b = parse({"below", "0.5", "--count", "--matrix", "Q"});
  for (const options& o : {a, b}) {
    EXPECT_EQ(o.what, command::below);
    // 0.5 is exact in binary, so plain equality holds here; a distance such as 0.1 would depend on
    // the precision it was read with.
    EXPECT_EQ(o.distance, 0.5L);
    EXPECT_TRUE(o.count_only);
    EXPECT_EQ(o.matrix, matrix_kind::signless_laplacian);
    EXPECT_EQ(o.input, "-");
  }
  const options c = parse({"nearest", "7", "graphs.g6", "--names", "graph6", "--threads", "3"});
  EXPECT_EQ(c.k, 7);
  EXPECT_EQ(c.input, "graphs.g6");
  EXPECT_EQ(c.names, naming::graph6);
  EXPECT_EQ(c.threads, 3);
  // --catalogue sets both the format and the input, which is why the refused lines below include
  // one with a graph file beside it.
  const options d = parse({"--catalogue", "graphs.txt", "cospectral", "--list", "--matrix", "A"});
  EXPECT_EQ(d.format, input_format::catalogue);
  EXPECT_EQ(d.input, "graphs.txt");
  EXPECT_TRUE(d.list);
}

// Without --threads, two threads, or one where the process may run on one
// core only, as under mpirun, which binds each rank to a core.
TEST(Options, TheDefaultThreadsFollowTheCoresAllowed) {
  // The expected value is worked out from the machine: 2 where eight cores are allowed, 1 where
  // only one is.
  EXPECT_EQ(parse({"below", "0.5"}).threads, spectral::testing::allowed_cores() >= 2 ? 2 : 1);
  EXPECT_EQ(spectral::testing::on_one_core([] { return parse({"below", "0.5"}).threads; }), 1);
  // A count given outright is kept even on one core: 3 stays 3.
  EXPECT_EQ(spectral::testing::on_one_core([] { return parse({"below", "0.5", "--threads", "3"}).threads; }), 3);
}

TEST(Options, BadCommandLinesAreRefused) {
  // Many entries are one step from a line that is accepted. Parts count from 0, so "3/3" is out of
  // range with a checkpoint, while "2/7" is taken in RunsInParts; "0/3" is in range but has no
  // checkpoint directory. The empty entry still reaches the parser with the program's name as its
  // one word.
  const std::vector<std::vector<const char*>> bad = {
      {},
      {"frobnicate"},
      {"below"},
      {"below", "-1"},
      {"below", "x"},
      {"below", "nan"},
      {"nearest", "0"},
      {"nearest", "2.5"},
      {"histogram", "0"},
      {"cospectral", "--matrix", "X"},
      {"cospectral", "--matrix"},
      {"cospectral", "--bogus"},
      {"cospectral", "a.g6", "b.g6"},
      {"cospectral", "a.g6", "--catalogue", "b.txt"},
      {"below", "1", "--list"},
      {"cospectral", "--count"},
      {"cospectral", "--threads", "0"},
      {"cospectral", "--names", "letters"},
      // Runs in parts.
      {"cospectral", "a.g6", "--part", "0/3"},
      {"cospectral", "a.g6", "--part", "3/3", "--checkpoint", "d"},
      {"cospectral", "a.g6", "--part", "-1/3", "--checkpoint", "d"},
      {"cospectral", "a.g6", "--part", "1", "--checkpoint", "d"},
      {"cospectral", "a.g6", "--parts", "0"},
      {"cospectral", "--parts", "3"},
      {"cospectral", "--checkpoint", "d"},
      {"cospectral", "--geng", "7", "a.g6"},
      {"cospectral", "--geng", "7", "--names", "number"},
      {"cospectral", "--geng", "33"},
      {"merge"},
      {"merge", "d", "--matrix", "L"},
      {"cospectral", "--output", ""},
      {"cospectral", "--spill", ""},
      {"cospectral", "--output"},
      // --explain: cospectral alone, one matrix a switching keeps, one pass.
      {"below", "1", "--explain"},
      {"cospectral", "--explain", "--matrix", "D"},
      {"cospectral", "--explain", "--matrix", "A,L"},
      {"cospectral", "--explain", "--geng", "7"},
  };
  for (const auto& words : bad) {
    std::string shown;
    for (const char* w : words) shown += std::string(w) + " ";
    try {
      parse(words);
      // Does not end the test, so one run reports each line that was wrongly accepted.
      ADD_FAILURE() << shown << "was accepted";
    } catch (const error& refused) {
      EXPECT_EQ(refused.kind(), error_kind::usage) << shown;
    }
  }
}

TEST(Options, RunsInParts) {
  const options a = parse({"below", "1", "a.g6", "--part", "2/7", "--checkpoint", "d"});
  EXPECT_EQ(a.part, 2);
  EXPECT_EQ(a.parts, 7);
  EXPECT_EQ(a.checkpoint, "d");
  EXPECT_TRUE(split_run(a));
  // --parts without an input file is accepted here because --geng supplies the graphs; with
  // neither, it is among the refused lines above.
  const options g = parse({"cospectral", "--geng", "9", "--parts", "40"});
  EXPECT_EQ(g.geng_order, 9);
  EXPECT_EQ(g.parts, 40);
  EXPECT_EQ(g.names, naming::graph6);  // implied: numbers mean nothing across parts
  const options m = parse({"merge", "d1", "d2", "--threads", "1", "--output", "out.txt", "--spill", "/scratch"});
  // After merge the bare words are directories, kept in the order given.
  EXPECT_EQ(m.merge_dirs, (std::vector<std::string>{"d1", "d2"}));
  EXPECT_EQ(m.threads, 1);
  EXPECT_EQ(m.output, "out.txt");
  EXPECT_EQ(m.spill, "/scratch");
  EXPECT_FALSE(split_run(parse({"cospectral", "a.g6"})));
}

// Under mpirun a failed write through mpirun's standard output is lost:
// the help and the README both send the results to --output there.
TEST(Options, TheHelpAndTheReadmeSayWhereResultsGoUnderMpirun) {
  const std::string help = usage_text;
  // The second piece spans a line break and the indentation after it, so rewrapping the help text
  // fails this test even if the wording stays.
  for (const char* named : {"--output FILE", "under mpirun give\n                     --output", "--spill DIR"}) {
    EXPECT_NE(help.find(named), std::string::npos) << named;
  }
  std::ifstream readme_file(README_PATH);
  ASSERT_TRUE(readme_file) << README_PATH;
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  const std::string readme((std::istreambuf_iterator<char>(readme_file)), std::istreambuf_iterator<char>());
  EXPECT_NE(readme.find("Under mpirun give the results a file with `--output FILE`"), std::string::npos);
  EXPECT_NE(readme.find("--spill DIR"), std::string::npos);
}

}  // namespace
}  // namespace spectral::search

namespace spectral::search {
namespace {

TEST(Options, MatrixListsAndTheirLimits) {
  // A single name goes into matrix and leaves table empty; a comma list fills table in the order
  // written.
  const options one = parse({"cospectral", "--matrix", "DL"});
  EXPECT_EQ(one.matrix, matrix_kind::distance_laplacian);
  EXPECT_TRUE(one.table.empty());
  const options list = parse({"cospectral", "--matrix", "A,N,DQ,AC", "--connected"});
  EXPECT_EQ(list.table, (std::vector<matrix_kind>{matrix_kind::adjacency, matrix_kind::normalized_laplacian,
                                                  matrix_kind::distance_signless_laplacian, matrix_kind::generalized}));
  EXPECT_TRUE(list.connected_only);
  EXPECT_EQ(parse({"below", "1", "--matrix", "N"}).matrix, matrix_kind::normalized_laplacian);
  const std::vector<std::vector<const char*>> bad = {
      {"cospectral", "--matrix", "A,A"},        {"cospectral", "--matrix", "A,"},
      {"cospectral", "--matrix", "a"},          {"below", "1", "--matrix", "A,L"},
      {"below", "1", "--matrix", "AC"},         {"histogram", "0.1", "--matrix", "AC"},
      {"cospectral", "--matrix", "A,L", "--geng", "5", "--parts", "2"},
      {"cospectral", "--matrix", "A,L", "--geng", "5", "--list"},
      {"cospectral", "--matrix", "A,L", "g.g6", "--checkpoint", "ck"},
      {"cospectral", "--matrix", "A,DL", "--geng", "5"},
      {"cospectral", "--matrix", "D", "--geng", "5"},
  };
  for (const auto& words : bad) EXPECT_THROW(parse(words), spectral::error) << words.size();
  // The same words without --connected are the last refused line above.
  EXPECT_EQ(parse({"cospectral", "--matrix", "D", "--geng", "5", "--connected"}).geng_order, 5);
  // A list made by --geng: in one process, checkpointed by edge class.
  const options made = parse({"cospectral", "--matrix", "A,L,Q,AC", "--geng", "11", "--checkpoint", "ck"});
  // --checkpoint goes with a list here because the graphs come from --geng; with the file g.g6 it
  // is refused above.
  EXPECT_EQ(made.table.size(), 4U);
  EXPECT_EQ(made.checkpoint, "ck");
}

}  // namespace
}  // namespace spectral::search
