// below and nearest within bounded memory: on 30,000 copies of one graph
// (C(30000, 2) = 449,985,000 pairs, all at 0) under an address-space limit
// far below what holding the pairs takes, in one pass and in parts; a
// below listing past --memory refused with one message in one pass, and
// listed in parts and under mpirun through sorted runs on the spill disk.
#include <gtest/gtest.h>

#include <string>

#include "graph6.h"
#include "search_fixture.h"

namespace {

using search_test::run_result;
using search_test::scratch;

const std::string search = SEARCH_PROGRAM;
const std::string mpirun = MPIRUN;

// 600 MB of address space: the spectra take a few, the pairs 14 GB.
const std::string limited = "ulimit -v 600000; ";

class MemoryBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string copies;
    for (int k = 0; k < 30000; ++k) copies += "A_\n";
    dir_.write("same.g6", copies);
  }
  scratch dir_;
};

TEST_F(MemoryBounds, PairsOfEqualSpectraAreCountedAndTakenWithoutBeingHeld) {
#ifndef SEARCH_ADDRESS_LIMIT_TESTS
  GTEST_SKIP() << "an address-space limit cannot hold under a sanitizer";
#endif
  struct limited_case {
    const char* command;
    const char* out;
  };
  const limited_case cases[] = {
      {"nearest 3 same.g6", "1, 2 : 0\n1, 3 : 0\n1, 4 : 0\n"},
      {"below 1e-9 --count same.g6", "449985000\n"},
      {"nearest 3 --parts 4 --memory 100 same.g6", "1, 2 : 0\n1, 3 : 0\n1, 4 : 0\n"},
      {"below 1e-9 --count --parts 4 --memory 100 same.g6", "449985000\n"},
  };
  for (const limited_case& c : cases) {
    // The copies read as graphs of their own: the equal spectra are the point.
    const run_result r = dir_.run(limited + "TMPDIR=. '" + search + "' --keep-copies " + c.command);
    EXPECT_EQ(r.status, 0) << c.command << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.command;
  }
}

TEST_F(MemoryBounds, BelowListingPastMemoryIsRefusedWithOneMessage) {
  std::string graphs;
  for (const std::string& line : search_test::all_graphs(5)) graphs += line + "\n";
  dir_.write("graphs.g6", graphs);
  const run_result r = dir_.run("'" + search + "' below 100 --memory 0.0001 graphs.g6");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find("--memory"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--count"), std::string::npos) << r.err;
  // The same run with room lists every pair.
  const run_result listed = dir_.run("'" + search + "' below 100 graphs.g6");
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(search_test::sorted_lines(listed.out).size(), 34u * 33u / 2u);
}

// Six graphs on 4 vertices with 0 to 5 edges, each 1,300 times, the lines
// interleaved: 6 C(1300, 2) = 5,066,100 pairs at 0 (some 80 MB of output),
// in six edge classes whose pairs interleave in the order of pairs.
std::string repeated_edge_classes(int copies) {
  std::vector<std::string> forms;
  for (int m = 0; m <= 5; ++m) {
    spectral::graph6::graph g;
    g.order = 4;
    int added = 0;
    for (int i = 0; i < 4; ++i) {
      for (int j = i + 1; j < 4; ++j) {
        if (added++ < m) g.connect(i, j);
      }
    }
    forms.push_back(spectral::graph6::encode(g));
  }
  std::string lines;
  for (int k = 0; k < 6 * copies; ++k) lines += forms[static_cast<std::size_t>(k % 6)] + "\n";
  return lines;
}

// A split below listing of 5 million pairs under the address-space limit
// (holding them took some 200 bytes a pair: 1 GB), by edge class (Q), by
// projection (A) and, with --memory too small for the spectra, over
// meetings of parts: the single pass's output byte for byte, and nothing
// left in the spill directory.
TEST_F(MemoryBounds, ASplitBelowListingGoesThroughSortedRunsWithinMemory) {
#ifndef SEARCH_ADDRESS_LIMIT_TESTS
  GTEST_SKIP() << "an address-space limit cannot hold under a sanitizer";
#endif
  dir_.write("classes.g6", repeated_edge_classes(1300));
  ASSERT_EQ(dir_.run("mkdir spill").status, 0);
  for (const std::string matrix : {"Q", "A"}) {
    const std::string below = "below 1e-9 --keep-copies --matrix " + matrix + " classes.g6";
    const run_result one = dir_.run("'" + search + "' " + below + " > one.txt");
    ASSERT_EQ(one.status, 0) << one.err;
    for (const std::string split : {" --parts 4 --memory 16", " --parts 4 --memory 0.01"}) {
      const std::string line = below + split + " --spill spill";
      const run_result r = dir_.run(limited + "'" + search + "' " + line + " > split.txt && cmp one.txt split.txt");
      EXPECT_EQ(r.status, 0) << line << "\n" << r.err << r.out;
      EXPECT_EQ(dir_.run("ls -A spill").out, "") << line;
    }
  }
  EXPECT_EQ(dir_.run("wc -l < one.txt").out, "5066100\n");
}

// The same under mpirun, each rank under the limit: the ranks' sorted runs
// streamed to rank 0 a chunk at a time and merged there, the edge classes
// spread over three ranks, the output the single pass's.
TEST_F(MemoryBounds, UnderMpirunEachRankStreamsItsRunsToRankZero) {
#ifndef SEARCH_ADDRESS_LIMIT_TESTS
  GTEST_SKIP() << "an address-space limit cannot hold under a sanitizer";
#endif
  if (mpirun.empty()) GTEST_SKIP() << "built without MPI";
  dir_.write("classes.g6", repeated_edge_classes(1300));
  ASSERT_EQ(dir_.run("mkdir spill").status, 0);
  const std::string below = "below 1e-9 --keep-copies --matrix Q classes.g6";
  ASSERT_EQ(dir_.run("'" + search + "' " + below + " > one.txt").status, 0);
  // Open MPI's session directory in the test's own scratch directory (see
  // split_test.cpp); the limit set by each rank's shell, not mpirun's.
  const std::string ranks = "'" + mpirun + "' --allow-run-as-root --oversubscribe --mca btl_vader_single_copy_mechanism none" +
                            " --mca orte_tmpdir_base \"$PWD/.ompi\" -np 3 sh -c '" + limited + "exec \"$0\" \"$@\"' '" +
                            search + "' ";
  const std::string line = below + " --parts 6 --memory 16 --spill spill --threads 1 --output split.txt";
  const run_result r = dir_.run(ranks + line + " && cmp one.txt split.txt");
  EXPECT_EQ(r.status, 0) << line << "\n" << r.err << r.out;
  EXPECT_EQ(dir_.run("ls -A spill").out, "");
}

}  // namespace
