// Runs stopped by SIGINT, SIGTERM or SIGHUP in the middle of the counting
// pass or the sort.  The program is first frozen with SIGSTOP, so the test
// can see where it stands (which chunk files exist, whether the sort has
// begun) before it sends the signal and lets the program go on: the run
// must end by that signal with a message, leaving no temporary file.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "robustness_support.h"

namespace {

using test_support::run_result;
using test_support::work_dir;

enum class phase {
  counting,  // chunk files being set aside while the records are made
  merging,   // after "Sorting ..., please wait..."
};

struct interrupt_case {
  const char* name;
  int signal_number;
  phase when;
  int chunk_files;  // counting: interrupt once this many chunk files exist
  bool energy;      // laplacian_energy instead of slaplacian_distances
};

void PrintTo(const interrupt_case& c, std::ostream* out) { *out << c.name; }

bool chunk_file_exists(const work_dir& dir, int chunk) {
  return dir.exists("sort_chunk_" + std::to_string(chunk) + ".tmp");
}

class interrupted_run : public ::testing::TestWithParam<interrupt_case> {};

TEST_P(interrupted_run, leaves_no_temporary_file) {
  const interrupt_case& c = GetParam();
  work_dir dir;
  // slaplacian: 1,200 graphs give 719,400 distances in 720 chunks of 1,000;
  // laplacian_energy: 20,000 graphs, 20 chunks.
  const char* program = c.energy ? "laplacian_energy_small_chunk" : "slaplacian_distances_small_chunk";
  dir.write(c.energy ? "graphs_L.txt" : "graphs.txt",
            c.energy ? robustness::randomCatalogue(20000, 3, 21, true) : robustness::randomCatalogue(1200, 8, 21));
  const std::string sorting = c.energy ? "Sorting energies, please wait..." : "Sorting distances, please wait...";
  const std::string counting = c.energy ? "Counting L-energies, please wait..." : "Counting distances, please wait...";

  test_support::program_session session(test_support::programPath(program), dir);
  ASSERT_TRUE(session.waitForOutput(counting)) << session.err();
  if (c.when == phase::counting) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!chunk_file_exists(dir, c.chunk_files - 1) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  } else {
    ASSERT_TRUE(session.waitForOutput(sorting)) << session.err();
  }
  ASSERT_EQ(::kill(session.pid(), SIGSTOP), 0);
  // Where the frozen program stands.
  const std::size_t chunks_before = robustness::temporaryFiles(dir).size();
  // Take in, for a second, what it wrote before it stopped (a text it never writes).
  session.waitForOutput("\x01", 0, std::chrono::seconds(1));
  const bool sort_begun = session.out().find(sorting) != std::string::npos;
  const bool menu_shown = session.out().find("Exit") != std::string::npos;
  ASSERT_EQ(::kill(session.pid(), c.signal_number), 0);
  ASSERT_EQ(::kill(session.pid(), SIGCONT), 0);
  const run_result run = session.finish();

  if (c.when == phase::counting) {
    EXPECT_GE(chunks_before, static_cast<std::size_t>(c.chunk_files));
    EXPECT_FALSE(sort_begun) << "the counting pass was over before the signal";
  } else {
    EXPECT_FALSE(menu_shown) << "the sort was over before the signal";
    EXPECT_GT(chunks_before, 0u);
  }
  EXPECT_FALSE(run.exited) << run.describe();
  EXPECT_EQ(run.signal, c.signal_number) << run.describe();
  EXPECT_NE(run.err.find("interrupted; temporary files removed"), std::string::npos) << run.err;
  const std::vector<std::string> left = robustness::temporaryFiles(dir);
  EXPECT_TRUE(left.empty()) << left.size() << " temporary files left, among them " << left.front() << ", of "
                            << chunks_before;
  EXPECT_FALSE(menu_shown);
}

INSTANTIATE_TEST_SUITE_P(
    signals, interrupted_run,
    ::testing::Values(interrupt_case{"sigint_while_counting", SIGINT, phase::counting, 3, false},
                      interrupt_case{"sigterm_while_counting", SIGTERM, phase::counting, 3, false},
                      interrupt_case{"sighup_while_counting", SIGHUP, phase::counting, 3, false},
                      // The cleanup once held the names of 256 files only.
                      interrupt_case{"more_than_256_chunk_files_all_removed", SIGINT, phase::counting, 300, false},
                      interrupt_case{"sigint_while_merging", SIGINT, phase::merging, 0, false},
                      interrupt_case{"sigterm_while_merging", SIGTERM, phase::merging, 0, false},
                      interrupt_case{"energy_sigint_while_counting", SIGINT, phase::counting, 2, true},
                      interrupt_case{"energy_sigterm_while_merging", SIGTERM, phase::merging, 0, true}),
    [](const ::testing::TestParamInfo<interrupt_case>& info) { return info.param.name; });

}  // namespace
