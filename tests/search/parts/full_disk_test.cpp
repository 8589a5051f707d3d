// spectral_search meeting a full disk, made for real: a small tmpfs mounted
// as the spill directory (--spill, or TMPDIR by default) while a split run
// spills its parts and keys there, or as the checkpoint directory while it
// records its parts.  At every size tried
// the run either finishes with the output of a run without limits, or ends
// with status 2 and a message naming the file on that disk it could not
// write, leaving none of its temporary files; and a checkpoint left by a
// failed run is finished by a rerun once there is room.
//
// Mounting needs the right to mount (root, as in CI); where it is refused,
// the tests say so and skip.  The runs under mpirun skip where the build
// has no MPI.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "robustness_support.h"
#include "search_fixture.h"

namespace {

using robustness::page;
using robustness::small_disk;
using search_test::run_result;
using search_test::scratch;
using test_support::work_dir;

const std::string search = std::string("'") + SEARCH_PROGRAM + "' --threads 1 ";
const std::string mpirun = MPIRUN;
// Seven parts, held (and so spilled) rather than checkpointed unless the
// run is given --checkpoint.
const std::string command = "cospectral --list --matrix A graphs.g6 --parts 7";

// Every graph on 6 vertices, every fifth written twice: classes that span
// parts.
std::string input_graphs() {
  std::string text;
  int k = 0;
  for (const std::string& g : search_test::all_graphs(6)) text += ++k % 5 == 0 ? g + "\n" + g + "\n" : g + "\n";
  return text;
}

// The file under `dir` that a message names ("\"dir/file\""), or "".
std::string named_under(const std::string& err, const std::string& dir) {
  const std::string opening = "\"" + dir + "/";
  const std::size_t at = err.find(opening);
  if (at == std::string::npos) return "";
  const std::size_t first = at + opening.size();
  return err.substr(first, err.find('"', first) - first);
}

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!robustness::canMountTmpfs(reason)) GTEST_SKIP() << "full-disk tests skipped: cannot mount a tmpfs (" << reason << ")";
    dir_.write("graphs.g6", input_graphs());
    plain_ = dir_.run(search + "cospectral --list --matrix A graphs.g6");
    ASSERT_EQ(plain_.status, 0) << plain_.err;
  }

  // Runs the command through `launcher` with the spill directory (TMPDIR,
  // or --spill with `by_option`) on a disk of 1, 2, ... free pages until it
  // finishes; returns, for each spill that met the full disk
  // ("spectral_search-parts", "spectral_search-keys"), the sizes at which
  // it did.  Every time the disk must be left empty.
  std::map<std::string, std::vector<std::uint64_t>> spill_outcomes(const std::string& launcher, bool by_option) const {
    std::map<std::string, std::vector<std::uint64_t>> outcomes;
    for (std::uint64_t pages = 1; pages < 1000; pages += pages < 16 ? 1 : 16) {
      work_dir tmp;
      small_disk disk(tmp, pages * page);
      EXPECT_TRUE(disk.mounted()) << disk.failure();
      const std::string line = by_option ? launcher + command + " --memory 0.0001 --spill '" + tmp.path() + "'"
                                         : "TMPDIR='" + tmp.path() + "' " + launcher + command + " --memory 0.0001";
      const run_result r = dir_.run(line);
      const std::string limit = std::to_string(pages) + " free pages";
      const std::vector<std::string> left = tmp.names();
      EXPECT_TRUE(left.empty()) << limit << ": " << left.front() << " left behind";
      if (r.status == 0) {
        EXPECT_EQ(r.out, plain_.out) << limit;
        return outcomes;
      }
      EXPECT_EQ(r.status, 2) << limit << "\n" << r.err;
      const std::string named = named_under(r.err, tmp.path());
      EXPECT_NE(named.find("/bucket-"), std::string::npos) << limit << ": no spill file named\n" << r.err;
      EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << limit << "\n" << r.err;
      outcomes[named.substr(0, named.find('.'))].push_back(pages);
      if (::testing::Test::HasFailure()) return outcomes;
    }
    ADD_FAILURE() << "no size of disk let the run finish";
    return outcomes;
  }

  scratch dir_;
  run_result plain_;
};

TEST_F(FullDisk, SpillingToAFullDiskNamesTheFileAndLeavesNothing) {
  for (const bool by_option : {false, true}) {
    const auto outcomes = spill_outcomes(search, by_option);
    // Too little room fails the parts held on disk, then the keys each rank
    // is sent; enough room (the loop's end) gives the output.
    EXPECT_EQ(outcomes.count("spectral_search-parts"), 1U) << (by_option ? "--spill" : "TMPDIR");
    EXPECT_EQ(outcomes.count("spectral_search-keys"), 1U) << (by_option ? "--spill" : "TMPDIR");
  }
}

// Both ranks spill to the full disk (--spill), Open MPI's session directory
// kept off it.  The rank that fails clears up before it stops the job; the
// other, stopped by mpirun's SIGTERM, clears up its own in the handler.
// mpirun's SIGKILL, which would leave its files, follows the SIGTERM after
// odls_base_sigkill_timeout seconds, put off from 1 to 3 here: far beyond
// the handler's few system calls, and a wait mpirun makes on every failed
// run, so no longer (some twenty runs fail).
TEST_F(FullDisk, SpillingToAFullDiskUnderMpirunNamesTheFileAndLeavesNothing) {
  if (mpirun.empty()) GTEST_SKIP() << "built without MPI";
  ASSERT_EQ(dir_.run("mkdir ompi").status, 0);
  const std::string ranks = "'" + mpirun + "' --allow-run-as-root --oversubscribe --mca btl_vader_single_copy_mechanism none" +
                            " --mca orte_tmpdir_base '" + dir_.path() + "/ompi' --mca odls_base_sigkill_timeout 3 -np 2 " +
                            search;
  const auto outcomes = spill_outcomes(ranks, true);
  EXPECT_EQ(outcomes.count("spectral_search-parts"), 1U);
  EXPECT_EQ(outcomes.count("spectral_search-keys"), 1U);
}

// The disk of the checkpoint filled but for a few pages: the run fails on
// the description ("run") or on a part, naming its temporary file, which
// is gone; once the filler is removed, the same command finishes the parts
// not recorded and gives the output of a run without limits.
TEST_F(FullDisk, AFullCheckpointNamesTheFileAndARerunWithRoomFinishesIt) {
  std::map<std::string, std::vector<std::uint64_t>> outcomes;  // the file that failed -> pages left
  for (std::uint64_t pages = 0; pages < 64; ++pages) {
    work_dir holder;
    small_disk disk(holder, 64 * page);
    ASSERT_TRUE(disk.mounted()) << disk.failure();
    disk.fillLeaving(pages * page);
    const std::string ck = holder.path() + "/ck";
    const std::string line = search + command + " --checkpoint '" + ck + "'";
    const std::string limit = std::to_string(pages) + " pages left";
    const run_result r = dir_.run(line);
    if (r.status == 0) {
      EXPECT_EQ(r.out, plain_.out) << limit;
      outcomes[""].push_back(pages);
      break;
    }
    EXPECT_EQ(r.status, 2) << limit << "\n" << r.err;
    EXPECT_EQ(r.out, "") << limit;
    const std::string named = named_under(r.err, ck);
    EXPECT_NE(named.find(".writing."), std::string::npos) << limit << ": no temporary file named\n" << r.err;
    EXPECT_EQ(dir_.run("ls -A '" + ck + "' | grep -c writing").out, "0\n") << limit << ": a temporary file is left";
    outcomes[named.substr(0, 5)].push_back(pages);
    const std::string recorded = dir_.run("ls '" + ck + "' | grep -c '^part-'").out;

    ASSERT_EQ(::unlink((holder.path() + "/filler").c_str()), 0);
    const run_result again = dir_.run(line);
    EXPECT_EQ(again.status, 0) << limit << "\n" << again.err;
    EXPECT_EQ(again.out, plain_.out) << limit;
    EXPECT_NE(again.err.find("parts already finished: " + recorded.substr(0, recorded.size() - 1) + " of 7"),
              std::string::npos)
        << limit << "\n" << again.err;
    if (HasFailure()) break;
  }
  EXPECT_EQ(outcomes.count(".run."), 1U);
  EXPECT_EQ(outcomes.count(".part"), 1U);
  EXPECT_EQ(outcomes.count(""), 1U);
}

}  // namespace
