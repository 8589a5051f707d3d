// spectral_search split into parts, against the single pass: the same
// output, byte for byte, for every number of MPI ranks and of parts, after
// --part runs merged, after a run killed and restarted; and checkpoints of
// other runs refused.  Tests that start mpirun skip where the build has no
// MPI, those that start nauty-geng where it is not installed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "graph6.h"
#include "search_fixture.h"

namespace {

using search_test::all_graphs;
using search_test::catalogue_of;
using search_test::run_result;
using search_test::scratch;

const std::string search = std::string("'") + SEARCH_PROGRAM + "' --threads 1 ";
// The same program with the hooks that kill or hold a rank at a part
// (spectral_search_with_hooks.cpp), for the tests of resumption and of the
// hand-out.
const std::string search_with_hooks = std::string("'") + SEARCH_PROGRAM_WITH_HOOKS + "' --threads 1 ";
const std::string mpirun = MPIRUN;
const std::string geng = NAUTY_GENG;

// As root (CI) mpirun wants --allow-run-as-root; --oversubscribe lets 2
// cores run 4 ranks; and shared memory without single-copy transfers, which
// containers that forbid ptrace refuse.  Open MPI's session directory goes
// into the test's own scratch directory (where the command line runs), not
// TMPDIR: jobs started at once on one node race there to create and remove
// the same <TMPDIR>/ompi.<host>.<uid>, and the loser's mpirun fails.
std::string ranks(int p, const std::string& program = search) {
  return "'" + mpirun + "' --allow-run-as-root --oversubscribe --mca btl_vader_single_copy_mechanism none" +
         " --mca orte_tmpdir_base \"$PWD/.ompi\" -np " + std::to_string(p) + " " + program;
}

// Every graph on 6 vertices, then 120 random graphs on 7 and 8 vertices
// (isomorphic repeats among them make cospectral classes across parts),
// and one graph of order 0, which keeps its number but is left out.
std::vector<std::string> mixed_graphs() {
  std::vector<std::string> lines = all_graphs(6);
  std::uint64_t state = 12345;
  const auto next = [&]() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
  };
  for (int k = 0; k < 120; ++k) {
    spectral::graph6::graph g;
    g.order = 7 + k % 2;
    for (int i = 0; i < g.order; ++i) {
      for (int j = i + 1; j < g.order; ++j) {
        if (next() % 3 == 0) g.connect(i, j);
      }
    }
    lines.push_back(spectral::graph6::encode(g));
    if (k == 60) lines.push_back("?");
  }
  return lines;
}

std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void write_inputs(const scratch& dir) {
  const std::vector<std::string> graphs = mixed_graphs();
  dir.write("graphs.g6", join(graphs));
  std::vector<std::string> non_empty;
  for (const std::string& g : graphs) {
    if (g != "?") non_empty.push_back(g);
  }
  dir.write("graphs.txt", catalogue_of(non_empty));
}

struct split_case {
  const char* command;  // with its matrix and input
};

std::ostream& operator<<(std::ostream& out, const split_case& c) { return out << c.command; }

class SameOutput : public ::testing::TestWithParam<split_case> {
 protected:
  void SetUp() override {
    write_inputs(dir_);
    plain_ = dir_.run(search + GetParam().command);
    ASSERT_EQ(plain_.status, 0) << plain_.err;
    ASSERT_FALSE(plain_.out.empty());
  }
  // The command line's output is the single pass's.
  void same(const std::string& line) const {
    const run_result r = dir_.run(line);
    EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
    EXPECT_EQ(r.out, plain_.out) << line;
  }
  scratch dir_;
  run_result plain_;
};

TEST_P(SameOutput, ForEveryNumberOfPartsAndAfterMerging) {
  const std::string command = GetParam().command;
  same(search + command + " --parts 1");
  same(search + command + " --parts 7");
  // Every part, and cospectral's keys after every exchange, spilled to
  // disk, and the spill directories removed at the end.
  ASSERT_EQ(dir_.run("mkdir spill").status, 0);
  same("TMPDIR=spill " + search + command + " --parts 7 --memory 0.0001");
  EXPECT_EQ(dir_.run("ls -A spill").out, "");
  // A job array by hand: the parts one at a time into two directories,
  // then merged.
  for (int k = 0; k < 7; ++k) {
    const run_result r = dir_.run(search + command + " --part " + std::to_string(k) + "/7 --checkpoint " +
                                  (k < 4 ? "first" : "second"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
  }
  same(search + "merge first second");
}

TEST_P(SameOutput, ForEveryNumberOfRanks) {
  if (mpirun.empty()) GTEST_SKIP() << "built without MPI";
  const std::string command = GetParam().command;
  for (int p = 1; p <= 4; ++p) same(ranks(p) + command);
  same(ranks(3) + command + " --parts 7");
  // Parts spilled to disk on every rank, and rank 0 holding a line or so
  // of each rank's answers at a time.
  same(ranks(3) + command + " --parts 7 --memory 0.0001");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SameOutput,
    ::testing::Values(split_case{"cospectral --list --matrix A graphs.g6"},
                      split_case{"cospectral --list --matrix L graphs.g6"},
                      split_case{"cospectral --list --matrix Q graphs.g6"},
                      split_case{"cospectral --list --names graph6 --catalogue graphs.txt"},
                      split_case{"below 1 --matrix A graphs.g6"}, split_case{"below 1 --matrix L graphs.g6"},
                      split_case{"below 1 --matrix Q graphs.g6"}, split_case{"below 2 --count --matrix L graphs.g6"},
                      split_case{"below 3 --matrix Q graphs.g6"}, split_case{"below 2 --count --matrix S graphs.g6"},
                      // Under mpirun by edge class from screened spectra
                      // (D <= 1.99), counted and with a floor.
                      split_case{"below 1.5 --count --matrix Q graphs.g6"},
                      split_case{"below 1.5 --min 0.5 --matrix L graphs.g6"},
                      split_case{"nearest 25 --matrix A graphs.g6"}, split_case{"nearest 25 --matrix L graphs.g6"},
                      split_case{"nearest 25 --matrix Q graphs.g6"}, split_case{"neighbours --matrix A graphs.g6"},
                      split_case{"neighbours --matrix L graphs.g6"}, split_case{"neighbours --matrix Q graphs.g6"},
                      split_case{"histogram 0.5 --matrix A graphs.g6"},
                      split_case{"histogram 0.5 --matrix L graphs.g6"},
                      split_case{"histogram 0.5 --matrix Q graphs.g6"},
                      // --min: the floor on every split engine, at 0 (the
                      // cospectral pairs left out) and above it.
                      split_case{"below 1 --min 0 --matrix A graphs.g6"},
                      split_case{"below 2 --min 0.5 --matrix Q graphs.g6"},
                      split_case{"below 2 --min 0 --count --matrix Q graphs.g6"},
                      split_case{"below 3 --min 0.5 --count --matrix A graphs.g6"},
                      split_case{"nearest 25 --min 0 --matrix A graphs.g6"},
                      split_case{"nearest 25 --min 0.5 --matrix Q graphs.g6"},
                      split_case{"neighbours --min 0 --matrix Q graphs.g6"},
                      split_case{"neighbours --min 0.5 --matrix A graphs.g6"}));

// The part files of a checkpoint, by name, with their modification times.
std::map<std::string, std::int64_t> part_files(const scratch& dir, const std::string& checkpoint, int m) {
  std::map<std::string, std::int64_t> found;
  for (int k = 0; k < m; ++k) {
    char name[64];
    std::snprintf(name, sizeof name, "/part-%07d-of-%07d", k, m);
    struct stat info;
    const std::string path = dir.path() + "/" + checkpoint + name;
    if (::stat(path.c_str(), &info) == 0) {
      found[name] = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
  }
  return found;
}

// A run killed after it recorded three parts (a torn temporary file left
// beside them), restarted: the same output, the three parts not recomputed.
TEST(Resume, AKilledRunRestartedFinishesOnlyTheMissingParts) {
  scratch dir;
  write_inputs(dir);
  const std::string command = "below 1 --matrix L graphs.g6 --parts 7 --checkpoint ck";
  const run_result plain = dir.run(search + "below 1 --matrix L graphs.g6");
  const run_result killed = dir.run("SPECTRAL_SEARCH_KILL_AFTER_PARTS=3 " + search_with_hooks + command);
  EXPECT_EQ(killed.status, 128 + 9);
  EXPECT_EQ(killed.out, "");
  const std::map<std::string, std::int64_t> before = part_files(dir, "ck", 7);
  ASSERT_EQ(before.size(), 3U);
  dir.write("ck/.part-0000003-of-0000007.writing.host.1", "torn");

  const run_result resumed = dir.run(search + command);
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.out, plain.out);
  EXPECT_NE(resumed.err.find("parts already finished: 3 of 7"), std::string::npos) << resumed.err;
  const std::map<std::string, std::int64_t> after = part_files(dir, "ck", 7);
  EXPECT_EQ(after.size(), 7U);
  for (const auto& [name, time] : before) EXPECT_EQ(after.at(name), time) << name << " was written again";

  const run_result again = dir.run(search + command);
  EXPECT_EQ(again.out, plain.out);
  EXPECT_NE(again.err.find("parts already finished: 7 of 7"), std::string::npos) << again.err;
}

// The floor is part of a checkpointed run: a run with another floor, or
// none, is refused; the same floor resumes (after a kill) and merges to
// the single pass's output.
TEST(Resume, TheFloorIsPartOfTheRun) {
  scratch dir;
  write_inputs(dir);
  const std::string floor = "nearest 25 --min 0 --matrix A graphs.g6 --parts 5";
  const run_result plain = dir.run(search + "nearest 25 --min 0 --matrix A graphs.g6");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const run_result killed = dir.run("SPECTRAL_SEARCH_KILL_AFTER_PARTS=2 " + search_with_hooks + floor + " --checkpoint ck");
  EXPECT_EQ(killed.status, 128 + 9);
  for (const std::string other : {"nearest 25 --min 0.5 --matrix A graphs.g6 --parts 5",
                                  "nearest 25 --matrix A graphs.g6 --parts 5"}) {
    const run_result r = dir.run(search + other + " --checkpoint ck");
    EXPECT_EQ(r.status, 2) << other;
    EXPECT_NE(r.err.find("belongs to another run"), std::string::npos) << other << "\n" << r.err;
  }
  const run_result resumed = dir.run(search + floor + " --checkpoint ck");
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.out, plain.out);
  EXPECT_NE(resumed.err.find("parts already finished: 2 of 5"), std::string::npos) << resumed.err;
  EXPECT_EQ(dir.run(search + "merge ck").out, plain.out);
}

// Every rank of four killed after its first part: the job ends with one to
// four parts recorded (a single rank's death would leave the others to
// finish every part, parts being handed out as ranks become free), and the
// same command on another number of ranks finishes it with the same output.
TEST(Resume, AJobWhoseRanksDiedRestartsOnOtherRanks) {
  if (mpirun.empty()) GTEST_SKIP() << "built without MPI";
  scratch dir;
  write_inputs(dir);
  const std::string command = "cospectral --list --matrix A graphs.g6 --parts 7 --checkpoint ck";
  const run_result plain = dir.run(search + "cospectral --list --matrix A graphs.g6");
  const run_result killed = dir.run("SPECTRAL_SEARCH_KILL_AFTER_PARTS=1 " + ranks(4, search_with_hooks) + command);
  EXPECT_NE(killed.status, 0);
  EXPECT_EQ(killed.out, "");
  const std::size_t finished = part_files(dir, "ck", 7).size();
  EXPECT_GE(finished, 1U);
  EXPECT_LE(finished, 4U);
  const run_result resumed = dir.run(ranks(2) + command);
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.out, plain.out);
  EXPECT_NE(resumed.err.find("parts already finished: " + std::to_string(finished) + " of 7"), std::string::npos)
      << resumed.err;
}

// Rank 1 of four held on the first part it is handed until the other ranks
// have recorded six parts: they compute every part but the held one, where
// a fixed deal of parts to ranks would leave some of rank 1's undone (the
// wait gives up after five minutes, so that such a deal fails rather than
// hangs).  Then the held rank goes on and the output is the single pass's.
TEST(Handout, ARankHeldOnItsFirstPartHoldsUpNoOtherPart) {
  if (mpirun.empty()) GTEST_SKIP() << "built without MPI";
  scratch dir;
  write_inputs(dir);
  for (const std::string command : {"below 1 --matrix A graphs.g6", "cospectral --list --matrix Q graphs.g6"}) {
    const run_result plain = dir.run(search + command);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(dir.run("rm -rf ck gate status && mkfifo gate").status, 0);
    const run_result held = dir.run(
        "(SPECTRAL_SEARCH_HOLD_RANK=1 SPECTRAL_SEARCH_HOLD_FIFO=gate " + ranks(4, search_with_hooks) + command +
        " --parts 7 --checkpoint ck; echo $? > status) & job=$!\n"
        "recorded() { ls ck 2>/dev/null | grep -c '^part-'; }\n"
        "tries=0\n"
        "while [ ! -e status ] && [ \"$(recorded)\" -lt 6 ] && [ $tries -lt 3000 ]; do sleep 0.1; tries=$((tries + 1)); done\n"
        "echo \"recorded while held: $(recorded)\" >&2\n"
        "(echo go > gate) & gate=$!\n"
        "wait $job\n"
        "kill $gate 2>/dev/null\n"
        "exit $(cat status)");
    EXPECT_EQ(held.status, 0) << command << "\n" << held.err;
    EXPECT_NE(held.err.find("recorded while held: 6\n"), std::string::npos) << command << "\n" << held.err;
    EXPECT_EQ(held.out, plain.out) << command;
    EXPECT_EQ(part_files(dir, "ck", 7).size(), 7U) << command;
  }
}

// A checkpoint is refused, with a message and nothing written, by a run of
// another command, matrix, number of parts or input, and merge refuses sets
// of parts that are incomplete, doubled or of different runs.
TEST(Refusals, CheckpointsOfOtherRunsAreNeverMixedIn) {
  scratch dir;
  write_inputs(dir);
  dir.write("copy.g6", dir.read("graphs.g6"));
  const std::string run = " --parts 3 --checkpoint ck";
  ASSERT_EQ(dir.run(search + "cospectral --matrix L copy.g6" + run).status, 0);
  struct refused_case {
    std::string command;
    int status;
    std::string message;
  };
  const std::vector<refused_case> cases = {
      {"cospectral --matrix Q copy.g6" + run, 2, "belongs to another run"},
      {"below 1 --matrix L copy.g6" + run, 2, "belongs to another run"},
      {"cospectral --list --matrix L copy.g6" + run, 2, "belongs to another run"},
      {"cospectral --matrix L copy.g6 --parts 4 --checkpoint ck", 2, "belongs to another run"},
      {"cospectral --matrix L graphs.g6" + run, 2, "belongs to another run"},
      {"cospectral --matrix L copy.g6 --part 1/4 --checkpoint ck", 2, "belongs to another run"},
      {"cospectral --matrix L --parts 3 --checkpoint ck", 1, "not standard input"},
      {"cospectral --matrix L copy.g6 --part 1/3", 1, "--checkpoint"},
      {"merge nowhere", 2, "no checkpoint"},
      {"merge half", 2, "2 of the 3 parts are not finished (part 1, 2)"},
      {"merge half ck", 2, "different runs"},
      {"merge ck twice", 2, "is both in"},
  };
  ASSERT_EQ(dir.run(search + "cospectral --matrix A copy.g6 --part 0/3 --checkpoint half").status, 0);
  for (int k : {0, 2}) {
    ASSERT_EQ(dir.run(search + "cospectral --matrix L copy.g6 --part " + std::to_string(k) + "/3 --checkpoint twice").status, 0);
  }
  // The same file name with other contents is other input.
  dir.write("copy.g6", dir.read("graphs.g6") + "A_\n");
  std::vector<refused_case> all = cases;
  all.push_back({"cospectral --matrix L copy.g6" + run, 2, "on other input"});
  for (const refused_case& c : all) {
    const run_result r = dir.run(search + c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.command;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.command << "\n" << r.err;
  }
  if (mpirun.empty()) return;
  for (const std::string& bad : {std::string("cospectral"), std::string("cospectral copy.g6 --part 0/3 --checkpoint p")}) {
    const run_result r = dir.run(ranks(2) + bad);
    EXPECT_EQ(r.status, 1) << bad << "\n" << r.err;
    EXPECT_EQ(r.out, "") << bad;
  }
}

// Graphs from nauty-geng, named and ordered by graph6: the same output for
// every number of parts and ranks, and the counts of the single pass.
TEST(Geng, EveryPartsAndRanksGiveTheSameOutput) {
  if (geng.empty()) GTEST_SKIP() << "nauty-geng not installed";
  scratch dir;
  for (const std::string command : {"cospectral --list --matrix A", "below 1 --matrix L", "below 1 --matrix A",
                                    "neighbours --matrix Q", "histogram 1 --matrix A"}) {
    const run_result one = dir.run(search + command + " --geng 7");
    ASSERT_EQ(one.status, 0) << one.err;
    std::vector<std::string> lines = {search + command + " --geng 7 --parts 7"};
    if (!mpirun.empty()) {
      lines.push_back(ranks(2) + command + " --geng 7");
      lines.push_back(ranks(3) + command + " --geng 7 --parts 7");
    }
    for (const std::string& line : lines) {
      const run_result r = dir.run(line);
      EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
      EXPECT_EQ(r.out, one.out) << line;
    }
  }
  const run_result split = dir.run(search + "cospectral --matrix A --geng 8 --parts 5");
  const run_result piped = dir.run("'" + geng + "' -q 8 | " + search + "cospectral --matrix A");
  EXPECT_EQ(split.out, piped.out);
  EXPECT_NE(split.out.find("graphs with a cospectral mate: 1722\n"), std::string::npos) << split.out;
}

}  // namespace

namespace {

// A table of matrices made by --geng is the table a file of the same
// graphs gives, byte for byte.  Its checkpoint keeps each edge class: a run
// that finished only some (as a killed one has) decides the others alone
// and answers the same; a checkpoint of another list is refused.
TEST(GeneratedTable, CheckpointedClassByClassAsTheFileGivesIt) {
  if (geng.empty()) GTEST_SKIP() << "nauty-geng not installed";
  scratch dir;
  ASSERT_EQ(dir.run("'" + geng + "' -q 7 > seven.g6").status, 0);
  const run_result from_file = dir.run(search + "cospectral --matrix A,L,Q,AC seven.g6");
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  const run_result made = dir.run(search + "cospectral --matrix A,L,Q,AC --geng 7 --threads 2");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, from_file.out);

  const std::string command = "cospectral --matrix A,L,Q,AC --geng 7 --checkpoint ck";
  EXPECT_EQ(dir.run(search + command).out, from_file.out);
  const std::map<std::string, std::int64_t> whole = part_files(dir, "ck", 22);
  ASSERT_EQ(whole.size(), 22U);
  for (const int k : {0, 10, 11, 21}) {
    char name[64];
    std::snprintf(name, sizeof name, "ck/part-%07d-of-%07d", k, 22);
    ASSERT_EQ(dir.run(std::string("rm ") + name).status, 0);
  }
  const run_result resumed = dir.run(search + command + " --memory 0.001");
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.out, from_file.out);
  const std::map<std::string, std::int64_t> after = part_files(dir, "ck", 22);
  EXPECT_EQ(after.size(), 22U);
  for (const auto& [name, time] : after) {
    if (name.find("-0000010-") == std::string::npos && name.find("-0000011-") == std::string::npos &&
        name.find("-0000000-") == std::string::npos && name.find("-0000021-") == std::string::npos) {
      EXPECT_EQ(time, whole.at(name)) << name << " was written again";
    }
  }
  const run_result other = dir.run(search + "cospectral --matrix A,L --geng 7 --checkpoint ck");
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.err.find("belongs to another run"), std::string::npos) << other.err;
}

}  // namespace
