// above, farthest and between split into parts, against the single pass:
// the same bytes with parts held as one table of every rank's and met two
// at a time (a --memory too small for one table), after a run killed and
// resumed from its checkpoint, and for one to three MPI ranks (skipped
// where the build has no MPI).  The inputs: every graph on 7 vertices
// (from nauty-geng, skipped where it is not installed) and the mixed
// orders with repeats, whose pairs within groups lie at 0.
#include <gtest/gtest.h>

#include <string>

#include "search_fixture.h"

namespace {

using search_test::run_result;
using search_test::scratch;

const std::string search = std::string("'") + SEARCH_PROGRAM + "' --threads 2 ";
const std::string search_with_hooks = std::string("'") + SEARCH_PROGRAM_WITH_HOOKS + "' --threads 2 ";
const std::string mpirun = MPIRUN;
const std::string geng = NAUTY_GENG;

// p ranks, each run with its own Open MPI session directory.
std::string ranks(int p) {
  return "'" + mpirun + "' --allow-run-as-root --oversubscribe --mca btl_vader_single_copy_mechanism none" +
         " --mca orte_tmpdir_base \"$PWD/.ompi\" -np " + std::to_string(p) + " " + search;
}

struct far_case {
  const char* command;  // with its matrix and input
  // A --memory (MB) below the input's spectra, so that parts meet two at
  // a time; null where the answer is every pair, which no such --memory
  // holds.
  const char* tight;
};

std::ostream& operator<<(std::ostream& out, const far_case& c) { return out << c.command; }

class FarSplit : public ::testing::TestWithParam<far_case> {
 protected:
  void SetUp() override {
    if (std::string(GetParam().command).find("g7.g6") != std::string::npos) {
      if (geng.empty()) GTEST_SKIP() << "nauty-geng not installed";
      ASSERT_EQ(dir_.run("'" + geng + "' -q 7 > g7.g6").status, 0);
    }
    dir_.write("mixed.g6", search_test::mixed_orders_graph6());
    const run_result plain = dir_.run(search + GetParam().command);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_FALSE(plain.out.empty());
    plain_ = plain.out;
    ASSERT_EQ(dir_.run("mkdir spill").status, 0);
  }
  void same(const std::string& line) const {
    const run_result r = dir_.run(line);
    EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
    EXPECT_EQ(r.out, plain_) << line;
  }
  std::string tight() const { return std::string(" --memory ") + GetParam().tight; }
  scratch dir_;
  std::string plain_;
};

TEST_P(FarSplit, PartsAndAResumedCheckpointGiveTheSinglePass) {
  const std::string command = GetParam().command;
  same(search + command + " --parts 3");
  if (GetParam().tight != nullptr) {
    same("TMPDIR=spill " + search + command + " --parts 3" + tight());
    EXPECT_EQ(dir_.run("ls -A spill").out, "");
  }
  const std::string checkpointed = command + " --parts 3 --checkpoint ck";
  const run_result killed = dir_.run("SPECTRAL_SEARCH_KILL_AFTER_PARTS=1 " + search_with_hooks + checkpointed);
  EXPECT_EQ(killed.status, 128 + 9);
  EXPECT_EQ(killed.out, "");
  const run_result resumed = dir_.run(search + checkpointed);
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.out, plain_);
  EXPECT_NE(resumed.err.find("parts already finished: 1 of 3"), std::string::npos) << resumed.err;
  same(search + "merge ck");
}

TEST_P(FarSplit, EveryNumberOfRanksGivesTheSinglePass) {
  if (mpirun.empty()) GTEST_SKIP() << "built without MPI";
  const std::string command = GetParam().command;
  for (int p = 1; p <= 3; ++p) same(ranks(p) + command);
  same(ranks(3) + command + " --parts 5");
  if (GetParam().tight != nullptr) same("TMPDIR=spill " + ranks(3) + command + " --parts 5" + tight());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FarSplit,
    ::testing::Values(far_case{"above 33 --matrix Q g7.g6", "0.05"}, far_case{"above 10.5 --matrix A g7.g6", "0.05"},
                      far_case{"above 30 --count --matrix L g7.g6", "0.05"},
                      // 56 pairs: the ties of the 40th.
                      far_case{"farthest 40 --matrix L g7.g6", "0.05"},
                      far_case{"farthest 25 --names graph6 --matrix A g7.g6", "0.05"},
                      far_case{"farthest 30 --count --min 11 --matrix A g7.g6", "0.05"},
                      // Searched by the far sweep, and (A below half the
                      // largest distance) by the kd join.
                      far_case{"between 28 30.5 --matrix Q g7.g6", "0.05"},
                      far_case{"between 1 3 --min 2 --count --matrix A g7.g6", "0.05"},
                      // Repeats: ties at 0, and every pair when K passes them all.
                      far_case{"above -1 --matrix L mixed.g6", "0.01"},
                      far_case{"farthest 100000 --matrix Q mixed.g6", nullptr},
                      far_case{"farthest 7 --matrix A mixed.g6", "0.01"},
                      far_case{"between 0 4 --count --matrix Q mixed.g6", "0.01"},
                      far_case{"between -1 0.5 --matrix A mixed.g6", "0.01"}));

// From nauty-geng (named and ordered by graph6): the same output however
// the run is split.
TEST(FarSplitGeng, EveryPartsAndRanksGiveTheSameOutput) {
  if (geng.empty()) GTEST_SKIP() << "nauty-geng not installed";
  scratch dir;
  for (const std::string command : {"farthest 12 --matrix A --geng 7", "above 40 --matrix Q --geng 7"}) {
    const run_result one = dir.run(search + command);
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_FALSE(one.out.empty()) << command;
    std::vector<std::string> lines = {search + command + " --parts 4", search + command + " --parts 4 --memory 0.05"};
    if (!mpirun.empty()) lines.push_back(ranks(2) + command + " --parts 5");
    for (const std::string& line : lines) {
      const run_result r = dir.run(line);
      EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
      EXPECT_EQ(r.out, one.out) << line;
    }
  }
}

}  // namespace
