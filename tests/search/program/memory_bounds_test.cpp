// below and nearest within bounded memory: on 30,000 copies of one graph
// (C(30000, 2) = 449,985,000 pairs, all at 0) under an address-space limit
// far below what holding the pairs takes, in one pass and in parts; and a
// below listing past --memory refused with one message.
#include <gtest/gtest.h>

#include <string>

#include "search_fixture.h"

namespace {

using search_test::run_result;
using search_test::scratch;

const std::string search = SEARCH_PROGRAM;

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

}  // namespace
