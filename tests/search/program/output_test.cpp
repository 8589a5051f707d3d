// spectral_search --output FILE: rank 0 writes the results into FILE
// itself, under a temporary name renamed over FILE at the end.  FILE then
// holds the bytes standard output would have had, alone and under mpirun;
// a write that fails, through a device, a directory that is not there or a
// full disk, ends with status 2 and a message naming FILE, under mpirun
// too (where a failed write through mpirun's standard output is lost); and
// a run that fails leaves an earlier FILE as it was and no temporary file.
//
// The full disk is a small tmpfs mounted as root (skipped where mounting is
// refused); the runs under mpirun skip where the build has no MPI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "robustness_support.h"
#include "search_fixture.h"

namespace {

using search_test::run_result;
using search_test::scratch;

const std::string search = std::string("'") + SEARCH_PROGRAM + "' --threads 1 ";
const std::string mpirun = MPIRUN;

// Each mpirun with its own Open MPI session directory, in the scratch
// directory the command runs in.
std::string ranks(int p) {
  return "'" + mpirun + "' --allow-run-as-root --oversubscribe --mca btl_vader_single_copy_mechanism none" +
         " --mca orte_tmpdir_base \"$PWD\" -np " + std::to_string(p) + " " + search;
}

// The ways of starting the program: alone, then on 2 and 3 ranks where the
// build has MPI.
std::vector<std::string> launchers() {
  std::vector<std::string> all = {search};
  if (!mpirun.empty()) {
    all.push_back(ranks(2));
    all.push_back(ranks(3));
  }
  return all;
}

// Every graph on 6 vertices, every fifth twice: classes and pairs that
// span parts.
std::string input_graphs() {
  std::string text;
  int k = 0;
  for (const std::string& g : search_test::all_graphs(6)) text += ++k % 5 == 0 ? g + "\n" + g + "\n" : g + "\n";
  return text;
}

// The names of the entries of a directory, hidden ones included, one a line.
std::string listing(const scratch& dir, const std::string& path) { return dir.run("ls -A '" + path + "'").out; }

class Output : public ::testing::Test {
 protected:
  void SetUp() override { dir_.write("graphs.g6", input_graphs()); }
  scratch dir_;
};

TEST_F(Output, HoldsTheBytesOfStandardOutputForOnePassAndSplitRuns) {
  for (const std::string command :
       {"cospectral --list --matrix A graphs.g6", "below 1 --matrix L graphs.g6", "neighbours --matrix Q graphs.g6"}) {
    const run_result plain = dir_.run(search + command);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_FALSE(plain.out.empty());
    for (const std::string& launcher : launchers()) {
      for (const std::string split : {"", " --parts 5"}) {
        const std::string line = launcher + command + split + " --output results/results.txt";
        ASSERT_EQ(dir_.run("rm -rf results && mkdir results && echo earlier > results/results.txt").status, 0);
        const run_result r = dir_.run(line);
        EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
        EXPECT_EQ(r.out, "") << line;
        EXPECT_EQ(dir_.read("results/results.txt"), plain.out) << line;
        EXPECT_EQ(listing(dir_, "results"), "results.txt\n") << line << ": a temporary file is left";
      }
    }
  }
}

// What each failure says, and that FILE, if there was one, is as it was.
struct failed_output {
  const char* output;   // --output
  const char* message;  // on standard error, after the program's name
};

TEST_F(Output, AWriteThatFailsEndsWithStatusTwoAndANameEvenUnderMpirun) {
  const std::vector<failed_output> cases = {
      {"/dev/full", "writing \"/dev/full\" failed: No space left on device"},
      {"nowhere/results.txt", "cannot create \"nowhere/results.txt\": No such file or directory"},
  };
  for (const std::string& launcher : launchers()) {
    for (const failed_output& c : cases) {
      const std::string line = launcher + "below 1 --matrix L graphs.g6 --parts 3 --output " + c.output;
      const run_result r = dir_.run(line);
      EXPECT_EQ(r.status, 2) << line << "\n" << r.err;
      EXPECT_EQ(r.out, "") << line;
      EXPECT_NE(r.err.find(std::string("spectral_search: ") + c.message), std::string::npos) << line << "\n" << r.err;
    }
  }
}

// A run that fails on its input (a line that is no graph6, met after some
// graphs) leaves the earlier file and no temporary one.
TEST_F(Output, ARunThatFailsLeavesTheEarlierFileAsItWas) {
  dir_.write("bad.g6", input_graphs() + "not graph6\n");
  for (const std::string& launcher : launchers()) {
    for (const std::string split : {"", " --parts 3"}) {
      const std::string line = launcher + "below 1 --matrix L bad.g6 --output results.txt" + split;
      dir_.write("results.txt", "earlier\n");
      const run_result r = dir_.run(line);
      EXPECT_EQ(r.status, 2) << line << "\n" << r.err;
      EXPECT_EQ(dir_.read("results.txt"), "earlier\n") << line;
      EXPECT_EQ(dir_.run("ls -A | grep -c writing").out, "0\n") << line << ": a temporary file is left";
    }
  }
}

// FILE on a disk with room for the earlier file and a page more: the
// results do not fit, the write fails halfway, and the disk holds the
// earlier file alone afterwards.
TEST_F(Output, AFullDiskFailsTheWriteAndKeepsTheEarlierFile) {
  std::string reason;
  if (!robustness::canMountTmpfs(reason)) GTEST_SKIP() << "cannot mount a tmpfs (" << reason << ")";
  const run_result plain = dir_.run(search + "below 2 --matrix Q graphs.g6");
  ASSERT_GT(plain.out.size(), 2 * robustness::page);
  for (const std::string& launcher : launchers()) {
    test_support::work_dir holder;
    robustness::small_disk disk(holder, 64 * robustness::page);
    ASSERT_TRUE(disk.mounted()) << disk.failure();
    holder.write("results.txt", "earlier\n");
    disk.fillLeaving(robustness::page);
    const std::string file = holder.pathOf("results.txt");
    const std::string line = launcher + "below 2 --matrix Q graphs.g6 --parts 3 --output '" + file + "'";
    const run_result r = dir_.run(line);
    EXPECT_EQ(r.status, 2) << line << "\n" << r.err;
    EXPECT_NE(r.err.find("writing \"" + file + "\" failed: No space left on device"), std::string::npos)
        << line << "\n" << r.err;
    EXPECT_EQ(holder.read("results.txt"), "earlier\n") << line;
    EXPECT_EQ(holder.names(), (std::vector<std::string>{"filler", "results.txt"})) << line;
  }
}

}  // namespace
