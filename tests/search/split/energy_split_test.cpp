// spectral_search energy split into parts: the output of the single pass
// for every number of parts, after a checkpointed run is resumed or its
// parts merged, and for every number of ranks under mpirun (skipped where
// the build has no MPI); for --geng, the same output however it is split.
#include <gtest/gtest.h>

#include <string>

#include "search_fixture.h"

namespace {

using search_test::run_result;
using search_test::scratch;

const std::string search = std::string("'") + SEARCH_PROGRAM + "' --threads 1 ";
const std::string mpirun = MPIRUN;
const std::string geng = NAUTY_GENG;

// p ranks, each run with its own Open MPI session directory, so that runs
// side by side never share one.
std::string ranks(int p) {
  return "'" + mpirun + "' --allow-run-as-root --oversubscribe --mca btl_vader_single_copy_mechanism none" +
         " --mca orte_tmpdir_base \"$PWD/.ompi\" -np " + std::to_string(p) + " " + search;
}

void expect_output(const scratch& dir, const std::string& line, const std::string& expected) {
  const run_result r = dir.run(line);
  EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
  EXPECT_EQ(r.out, expected) << line;
}

class EnergySplit : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // Orders 1 to 6 mixed, every fifth graph twice: ties in every answer.
    dir_.write("graphs.g6", search_test::mixed_orders_graph6());
    const run_result plain = dir_.run(search + GetParam());
    ASSERT_EQ(plain.status, 0) << plain.err;
    plain_ = plain.out;
  }
  scratch dir_;
  std::string plain_;
};

TEST_P(EnergySplit, EveryNumberOfPartsResumedOrMergedGivesTheSinglePass) {
  const std::string command = GetParam();
  for (const char* split : {" --parts 1", " --parts 7"}) expect_output(dir_, search + command + split, plain_);
  ASSERT_EQ(dir_.run("mkdir spill").status, 0);
  expect_output(dir_, "TMPDIR=spill " + search + command + " --parts 7 --memory 0.0001", plain_);
  // A checkpointed run, then the same run again from its finished parts.
  expect_output(dir_, search + command + " --parts 5 --checkpoint ck", plain_);
  const run_result again = dir_.run(search + command + " --parts 5 --checkpoint ck");
  EXPECT_EQ(again.out, plain_);
  EXPECT_NE(again.err.find("parts already finished: 5 of 5"), std::string::npos) << again.err;
  // The parts one at a time into two directories, then merged.
  for (int k = 0; k < 7; ++k) {
    const run_result r = dir_.run(search + command + " --part " + std::to_string(k) + "/7 --checkpoint " +
                                  (k < 3 ? "first" : "second"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
  }
  expect_output(dir_, search + "merge first second", plain_);
}

TEST_P(EnergySplit, EveryNumberOfRanksGivesTheSinglePass) {
  if (mpirun.empty()) GTEST_SKIP() << "built without MPI";
  const std::string command = GetParam();
  for (int p = 1; p <= 3; ++p) expect_output(dir_, ranks(p) + command, plain_);
  expect_output(dir_, ranks(3) + command + " --parts 7", plain_);
}

INSTANTIATE_TEST_SUITE_P(Energies, EnergySplit,
                         ::testing::Values("energy --top 5 --bottom 5 --width 1 --list graphs.g6",
                                           "energy --top 3 --names graph6 --matrix A graphs.g6",
                                           "energy --width 0.5 --matrix Q graphs.g6"));

// From nauty-geng the graphs are ordered by graph6 form: the same output
// for one part, seven, and over two and three ranks.
TEST(EnergyGeng, EveryPartsAndRanksGiveTheSameOutput) {
  if (geng.empty()) GTEST_SKIP() << "nauty-geng not installed";
  scratch dir;
  const std::string command = "energy --top 4 --bottom 2 --width 1 --list --matrix Q --geng 7";
  const run_result one = dir.run(search + command);
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NE(one.out.find("records: 1044\n"), std::string::npos) << one.out;
  expect_output(dir, search + command + " --parts 7", one.out);
  if (mpirun.empty()) return;
  expect_output(dir, ranks(2) + command, one.out);
  expect_output(dir, ranks(3) + command + " --parts 7", one.out);
}

}  // namespace
