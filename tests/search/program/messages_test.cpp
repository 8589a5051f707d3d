// What spectral_search says about input and options it cannot take as they
// stand: each case a command line with its standard input, and the status,
// the standard output and a piece of standard error it must give.  Input
// the answers do not show (graphs of order 0, of several orders, catalogue
// numbers met twice) is a warning after the answers, once per run however
// it is split.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search_fixture.h"

namespace {

using search_test::run_result;
using search_test::scratch;

const std::string search = std::string("'") + SEARCH_PROGRAM + "' --threads 1";
const std::string mpirun = MPIRUN;

struct message_case {
  std::string before;     // a shell pipeline's start before the program
  std::string arguments;  // after the program, in the scratch directory
  std::string input;      // standard input
  int status;
  std::string out;
  std::string err;  // a piece of standard error
};

std::ostream& operator<<(std::ostream& out, const message_case& c) { return out << c.arguments; }

// A catalogue entry of the path on two vertices, under `header`.
std::string edge_entry(const std::string& header) { return header + "\n0 1\n1 0\n"; }

TEST(Messages, SayWhatIsWrongWithTheInputAndTheCommandLine) {
  scratch dir;
  dir.write("twice.txt", edge_entry("Graph 1") + edge_entry("Graph 2") + edge_entry("Graph 1"));
  dir.write("huge.txt", edge_entry("Graph 1234567890123456789"));
  dir.write("two.g6", "Dhc\nD~{\n");
  dir.write("cat.txt", edge_entry("Graph 1, n = 2"));
  // Empty graphs on 5 and 7 vertices: at distance 0 once padded.
  const std::string five_and_seven = "D??\nF????\n";
  const std::string pad_warning =
      "spectral_search: warning: the input holds graphs on 5 and 7 vertices; distances pad the shorter spectra with "
      "zeros\n";
  const std::string zeros = "head -c 100000000 /dev/zero | ";
  const message_case cases[] = {
      // More bins than the limit, however many: no conversion out of range.
      {"", "histogram 1e-20", "Dhc\nD~{\n", 2, "", "a width that small makes more than 10^8 bins"},
      {"", "histogram 1e-4000", "Dhc\nD~{\n", 2, "", "a width that small makes more than 10^8 bins"},
      // Order 0: left out with a word, the numbers after it kept.
      {"", "below 11", "?\nDhc\n?\nD~{\n", 0, "2, 4 : 10\n",
       "standard input, line 1: warning: graph 1 has order 0, which has no spectrum; left out"},
      {"", "below 11", "?\nDhc\n?\nD~{\n", 0, "2, 4 : 10\n", "standard input: 2 graphs of order 0 left out in all"},
      // Orders mixed: said for distances, not for cospectral classes.
      {"", "below 1", five_and_seven, 0, "1, 2 : 0\n", pad_warning},
      {"", "nearest 1", five_and_seven, 0, "1, 2 : 0\n", pad_warning},
      // (The three are one graph: --keep-copies reads them as three.)
      {"", "below 1 --keep-copies --catalogue twice.txt", "", 0, "1, 1 : 0\n1, 2 : 0\n2, 1 : 0\n",
       "twice.txt, line 7: warning: graph 1: graph number 1 was seen before, at line 1"},
      // No line end: refused at the limit, not read to the end (which
      // /dev/zero has not; 100 MB here, so that a reader without the limit
      // ends too).
      {zeros, "cospectral /dev/stdin", "", 2, "",
       "/dev/stdin, line 1: graph 1: no line end within 335 characters, the longest a graph6 line"},
      {zeros, "cospectral --catalogue /dev/stdin", "", 2, "", "/dev/stdin, line 1: no line end within 1048576 characters"},
      {"", "cospectral", std::string(400, 'D'), 2, "", "standard input, line 1: graph 1: no line end within 335"},
      // The long form of N(n) for a small order is the same graph.
      {"", "below 1 --names graph6 --keep-copies", "~??Dhc\nDhc\n", 0, "Dhc, Dhc : 0\n", ""},
      {"", "cospectral", "~??Dh\n", 2, "",
       "a graph of order 5 takes 6 characters in graph6 with its order in the long form, this line has 5"},
      {"", "cospectral --catalogue huge.txt", "", 2, "",
       "its graph number 1234567890123456789 is too large (graph numbers have at most 18 digits)"},
      {"", "below -1 two.g6", "", 1, "", "below takes a positive number, not \"-1\" (a distance is never negative)"},
      {"", "histogram -.5 two.g6", "", 1, "", "(a bin width is never negative)"},
      {"", "cospectral .", "", 2, "", "reading . failed: it is a directory, not a file of graphs"},
      {"", "--help > /dev/full", "", 2, "", "writing the help to standard output failed: No space left on device"},
      // The version is the project's, in the other programs' form.
      {"", "--version", "", 0, "spectral_search (spectral graph toolkit) " TOOLKIT_VERSION "\n", ""},
      {"", "--version > /dev/full", "", 2, "", "writing the version to standard output failed"},
      // Another format than graph6: what the line is refused for, then how
      // to read it (a catalogue's blank on the first line; sparse6's ':').
      {"", "cospectral cat.txt", "", 2, "",
       "cat.txt, line 1: graph 1: character 6 is ' ' (code 32), outside the graph6 range '?' to '~' (codes 63 to "
       "126); a catalogue of matrices is read with --catalogue FILE\n"},
      {"", "cospectral", "Dhc\n:Fa@x^\n", 2, "",
       "line 2: graph 2: this is sparse6, not graph6 (only graph6 is read); convert sparse6 to graph6 with "
       "nauty-copyg -g\n"},
      {"", "cospectral", "Dhc\nD h\n", 2, "", "(codes 63 to 126)\n"},
  };
  for (const message_case& c : cases) {
    const run_result r = dir.run(c.before + search + " " + c.arguments, c.input);
    EXPECT_EQ(r.status, c.status) << c << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c << "\n" << r.err;
  }
  const run_result classes = dir.run(search + " cospectral", five_and_seven);
  EXPECT_EQ(classes.err, "");
}

// A checkpoint whose record was edited by hand says which line differs.
TEST(Messages, AnEditedCheckpointSaysWhatDiffers) {
  scratch dir;
  dir.write("two.g6", "Dhc\nD~{\n");
  dir.write("cat.txt", edge_entry("Graph 1, n = 2"));
  const std::string run = search + " below 9 two.g6 --parts 2 --checkpoint ck";
  ASSERT_EQ(dir.run(run).status, 0);
  ASSERT_EQ(dir.run("sed -i '/^word/d' ck/run").status, 0);
  const run_result edited = dir.run(run);
  EXPECT_EQ(edited.status, 2);
  EXPECT_NE(edited.err.find("belongs to another run: its record has \"input "), std::string::npos) << edited.err;
  EXPECT_NE(edited.err.find("\" at line 2 where this run has \"word below\""), std::string::npos) << edited.err;
}

// A checkpoint written before its description had a format line (its
// parts may hold isomorphic copies) is neither resumed nor merged.
TEST(Messages, ACheckpointOfAnEarlierFormatIsRefused) {
  scratch dir;
  dir.write("two.g6", "Dhc\nD~{\n");
  const std::string run = search + " cospectral two.g6 --parts 2 --checkpoint ck";
  ASSERT_EQ(dir.run(run).status, 0);
  ASSERT_EQ(dir.run("sed -i '$d' ck/run").status, 0);
  for (const std::string& again : {run, search + " merge ck"}) {
    const run_result refused = dir.run(again);
    EXPECT_EQ(refused.status, 2) << again;
    EXPECT_EQ(refused.out, "") << again;
    EXPECT_EQ(refused.err,
              "spectral_search: the checkpoint \"ck\" has no format version (it is of format 1), not this "
              "program's format 2: start afresh in a new directory\n")
        << again;
  }
}

std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// However a run is split, the warnings come once, with the answers the
// single pass gives.
TEST(Messages, SplitRunsWarnOnce) {
  scratch dir;
  dir.write("mixed.g6", "D??\n?\nF????\nDhc\nD~{\n");
  const std::string plain = dir.run(search + " below 3 mixed.g6").out;
  std::vector<std::string> runs = {search + " below 3 mixed.g6 --parts 3",
                                   search + " below 3 mixed.g6 --parts 3 --checkpoint ck",
                                   search + " below 3 mixed.g6 --parts 3 --checkpoint ck"};
  if (!mpirun.empty()) {
    runs.push_back("'" + mpirun + "' --allow-run-as-root --oversubscribe --mca btl_vader_single_copy_mechanism none" +
                   " --mca orte_tmpdir_base \"$PWD/.ompi\" -np 3 " + search + " below 3 mixed.g6");
  }
  for (const std::string& line : runs) {
    const run_result r = dir.run(line);
    EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
    EXPECT_EQ(r.out, plain) << line;
    EXPECT_EQ(occurrences(r.err, "warning: graph 2 has order 0"), 1U) << line << "\n" << r.err;
    EXPECT_EQ(occurrences(r.err, "graphs on 5 and 7 vertices"), 1U) << line << "\n" << r.err;
  }
}

}  // namespace
