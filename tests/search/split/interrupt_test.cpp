// A run in parts stopped by SIGINT, SIGTERM or SIGHUP while its parts are
// spilled to --spill (or a below listing's pairs, in sorted runs): it ends by that signal, says so, and leaves no file
// behind, neither in the spill directory nor beside --output, whose earlier
// file stays as it was.  Under mpirun every rank is sent the signal, as
// mpirun sends its ranks SIGTERM, and each clears up its own files (the
// SIGKILL mpirun sends after odls_base_sigkill_timeout, on tearing the job
// down, is put off to 10 s, far beyond the handler's few system calls; it
// waits that long twice whatever the ranks do, hence no longer).
//
// The moment is chosen by the test, whatever the machine's speed: a rank of
// spectral_search_with_hooks holding its first parts in its spill buckets
// (spilled, --memory being tiny) stops and reads a FIFO, and the test's
// opening of that FIFO returns only once the rank has opened it, so the
// signal comes while the rank is held there, its spill files on disk.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "search_fixture.h"

namespace {

using search_test::run_result;
using search_test::scratch;

const std::string search_with_hooks = std::string("'") + SEARCH_PROGRAM_WITH_HOOKS + "' --threads 1 ";
const std::string mpirun = MPIRUN;

struct interrupt_case {
  const char* name;
  int signal_number;
  bool under_mpirun;  // on two ranks, rank 1 held
  bool to_mpirun;     // the signal sent to mpirun, which passes it on, not to the ranks
};

std::ostream& operator<<(std::ostream& out, const interrupt_case& c) { return out << c.name; }

class InterruptedSpill : public ::testing::TestWithParam<interrupt_case> {};

// The shell lines: the run started in the background (its pid in $job),
// held at the FIFO "gate", the spill directory listed while it is held, the
// signal sent to the program, to mpirun or to every rank (mpirun's
// children), then the run's exit status printed.
std::string held_run(const interrupt_case& c) {
  const std::string command = "cospectral --list --matrix A graphs.g6 --parts 7 --memory 0.0001 --spill spill --output results.txt";
  const std::string launcher =
      c.under_mpirun ? "'" + mpirun + "' --allow-run-as-root --oversubscribe --mca btl_vader_single_copy_mechanism none" +
                           " --mca orte_tmpdir_base \"$PWD/ompi\" --mca odls_base_sigkill_timeout 10 -np 2 "
                     : std::string();
  const std::string held_rank = c.under_mpirun ? "1" : "0";
  const std::string signal = std::to_string(c.signal_number);
  return "SPECTRAL_SEARCH_HOLD_RANK=" + held_rank + " SPECTRAL_SEARCH_HOLD_AFTER_PARTS=1 SPECTRAL_SEARCH_HOLD_FIFO=gate " +
         launcher + search_with_hooks + command + " & job=$!\n" +
         "exec 3> gate\n"  // returns once the held rank has opened the gate
         "ls -A spill/* > held_spill\n" +
         (c.under_mpirun && !c.to_mpirun ? "kill -" + signal + " $(pgrep -P $job)\n" : "kill -" + signal + " $job\n") +
         "wait $job; echo \"status $?\"\n"
         "exec 3>&-";
}

TEST_P(InterruptedSpill, EndsByTheSignalAndLeavesNoFile) {
  const interrupt_case c = GetParam();
  if (c.under_mpirun && mpirun.empty()) GTEST_SKIP() << "built without MPI";
  scratch dir;
  std::string graphs;
  int k = 0;
  for (const std::string& g : search_test::all_graphs(6)) graphs += ++k % 5 == 0 ? g + "\n" + g + "\n" : g + "\n";
  dir.write("graphs.g6", graphs);
  dir.write("results.txt", "earlier\n");
  ASSERT_EQ(dir.run("mkdir spill ompi && mkfifo gate").status, 0);

  const run_result r = dir.run(held_run(c));
  // Held with a part on disk: the signal came while the run was spilling.
  EXPECT_NE(dir.read("held_spill").find("bucket-"), std::string::npos) << dir.read("held_spill");
  if (c.under_mpirun) {
    EXPECT_EQ(r.out.find("status 0\n"), std::string::npos) << r.out;
  } else {
    EXPECT_EQ(r.out, "status " + std::to_string(128 + c.signal_number) + "\n") << r.err;
  }
  EXPECT_NE(r.err.find("spectral_search: interrupted; temporary files removed"), std::string::npos) << r.err;
  EXPECT_EQ(dir.run("ls -A spill").out, "") << "left in the spill directory";
  EXPECT_EQ(dir.read("results.txt"), "earlier\n");
  EXPECT_EQ(dir.run("ls -A | grep -c writing").out, "0\n") << "a temporary file of --output is left";
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedSpill,
                         ::testing::Values(interrupt_case{"SIGINT", SIGINT, false, false},
                                           interrupt_case{"SIGTERM", SIGTERM, false, false},
                                           interrupt_case{"SIGHUP", SIGHUP, false, false},
                                           interrupt_case{"SIGTERM_to_every_rank", SIGTERM, true, false},
                                           interrupt_case{"SIGINT_to_mpirun", SIGINT, true, true}),
                         [](const ::testing::TestParamInfo<interrupt_case>& info) { return std::string(info.param.name); });

// The same for a below listing stopped while its pairs wait in sorted runs
// on the spill disk (180,000 pairs of 600 copies of one graph, far beyond
// --memory), held before its merge: alone, and under mpirun with the
// signal sent to every rank.
TEST(InterruptedPairRuns, EndsByTheSignalAndLeavesNoRun) {
  for (const bool under_mpirun : {false, true}) {
    if (under_mpirun && mpirun.empty()) continue;
    scratch dir;
    std::string copies;
    for (int k = 0; k < 600; ++k) copies += "A_\n";
    dir.write("same.g6", copies);
    ASSERT_EQ(dir.run("mkdir spill ompi && mkfifo gate").status, 0);
    const std::string launcher =
        under_mpirun ? "'" + mpirun + "' --allow-run-as-root --oversubscribe --mca btl_vader_single_copy_mechanism none" +
                           " --mca orte_tmpdir_base \"$PWD/ompi\" --mca odls_base_sigkill_timeout 10 -np 2 "
                     : std::string();
    // --memory 1: room for the spectra, so that the one edge class goes to
    // rank 0 whichever rank computed its parts, and a quarter of it (the
    // floor of 1 MiB) for the 24 MB the pairs take to sort.
    const std::string command = "below 1e-9 --keep-copies same.g6 --parts 3 --memory 1 --spill spill --output results.txt";
    const run_result r = dir.run(
        "SPECTRAL_SEARCH_HOLD_RANK=0 SPECTRAL_SEARCH_HOLD_BEFORE_MERGE=1 SPECTRAL_SEARCH_HOLD_FIFO=gate " + launcher +
        search_with_hooks + command + " & job=$!\n" +
        "exec 3> gate\n"
        "ls -A spill/* > held_spill\n" +
        (under_mpirun ? "kill -TERM $(pgrep -P $job)\n" : "kill -TERM $job\n") +
        "wait $job; echo \"status $?\"\n"
        "exec 3>&-");
    EXPECT_NE(dir.read("held_spill").find("run-"), std::string::npos) << under_mpirun << dir.read("held_spill");
    if (under_mpirun) {
      EXPECT_EQ(r.out.find("status 0\n"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out, "status " + std::to_string(128 + SIGTERM) + "\n") << r.err;
    }
    EXPECT_NE(r.err.find("spectral_search: interrupted; temporary files removed"), std::string::npos) << r.err;
    EXPECT_EQ(dir.run("ls -A spill").out, "") << under_mpirun << ": left in the spill directory";
    EXPECT_EQ(dir.run("ls -A | grep -c results").out, "0\n") << "a file of --output is left";
  }
}

}  // namespace
