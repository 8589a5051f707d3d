// The programs' command line (--help, --version, usage errors) and --reuse
// over fresh, stale and partial directories.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using namespace e2e;
using test_support::run_result;
using test_support::work_dir;

// Each name also becomes a test-name suffix below, where GoogleTest accepts only letters, digits
// and underscores.
const std::vector<std::string> programs = {"slaplacian_distances", "laplacian_distances", "adjacency_distances",
                                           "laplacian_energy"};

// The program started with arguments, through a script kept in `scripts`.
class with_arguments {
 public:
  // exec puts the program in the shell's place, so the exit status a test sees is the program's
  // own. The path is quoted but the arguments go in bare: the shell splits them at blanks, and an
  // empty string starts the program with none.
  with_arguments(const std::string& program, const std::string& arguments) {
    const std::string name = "run.sh";
    scripts_.write(name, "#!/bin/sh\nexec '" + test_support::programPath(program) + "' " + arguments + "\n");
    path_ = scripts_.pathOf(name);
    ::chmod(path_.c_str(), 0755);
  }
  run_result in(const work_dir& dir, const std::string& input) const {
    return test_support::runProgram(path_, dir, input);
  }

 private:
  // Kept apart from the directory under test, so that the script does not turn up in that
  // directory's names().
  work_dir scripts_;
  std::string path_;
};

bool isEnergy(const std::string& program) { return program == "laplacian_energy"; }
std::string catalogueName(const std::string& program) { return isEnergy(program) ? "graphs_L.txt" : "graphs.txt"; }
std::string catalogueFor(const std::string& program) {
  if (isEnergy(program)) {
    return entry("Graph 1, n = 4", plainLaplacian(pathGraph(4))) +
           entry("Graph 2, n = 4", plainLaplacian(starGraph(4))) +
           entry("Graph 3, n = 4", plainLaplacian(cycleGraph(4)));
  }
  return entry("Graph 1, n = 4", pathGraph(4)) + entry("Graph 2, n = 4", cycleGraph(4)) +
         entry("Graph 3, n = 4", starGraph(4)) + entry("Graph 4, n = 4", completeGraph(4));
}
// A query that writes a report from the sorted run, then exit.
std::string queryFor(const std::string& program) { return isEnergy(program) ? "2\n4\n" : "5\n3\n1\n7\n"; }
// Has to name the file that queryFor's option writes: option 2 for the energy tool, option 5 for
// the others. The array starts with option 1, hence index 4.
std::string reportOf(const std::string& program) {
  if (isEnergy(program)) return "Energies_Ascending.txt";
  return distanceTool(program).reports[4];
}

TEST(command_line, help_version_and_usage_errors_touch_no_file) {
  for (const std::string& program : programs) {
    work_dir dir;
    // With a usable catalogue in place, a program that went on to its passes would leave files
    // behind and fail the names() check below.
    dir.write(catalogueName(program), catalogueFor(program));
    const run_result help = with_arguments(program, "--help").in(dir, "");
    EXPECT_TRUE(help.exitedWith(0)) << help.describe();
    // The list's element type is deduced from its members, so each has to be a std::string; a bare
    // literal among them would not compile.
    for (const std::string& part : {"Usage: " + program, catalogueName(program), std::string("Menu answers"),
                                    std::string("SPECTRAL_SORT_CHUNK_RECORDS"), std::string("Exit status"),
                                    std::string("3 when"), std::string("--reuse")}) {
      EXPECT_NE(help.out.find(part), std::string::npos) << program << ": " << part;
    }
    const run_result version = with_arguments(program, "--version").in(dir, "");
    EXPECT_TRUE(version.exitedWith(0)) << version.describe();
    // rfind from position 0 can match only at the start, which makes this a prefix test. The blank
    // ends the name, so a longer name would not pass.
    EXPECT_EQ(version.out.rfind(program + " ", 0), 0u) << version.out;

    // A plain operand, an unknown long option and an unknown short one. Each has to be quoted back
    // on the error stream, with standard output left empty.
    for (const char* wrong : {"mine.txt", "--frobnicate", "-x"}) {
      const run_result usage = with_arguments(program, wrong).in(dir, "7\n");
      EXPECT_TRUE(usage.exitedWith(1)) << usage.describe();
      EXPECT_NE(usage.err.find(wrong), std::string::npos) << usage.err;
      EXPECT_EQ(usage.out, "");
    }
    // Holds after all five runs in this directory: help, version and the three wrong arguments.
    EXPECT_EQ(dir.names(), std::vector<std::string>{catalogueName(program)}) << program;
  }
}

class reuse : public ::testing::TestWithParam<std::string> {};

// A finished run's files are used as they stand: no pass runs, the answers
// are the same, no file but the report is written.
TEST_P(reuse, a_fresh_directory_goes_straight_to_the_menu) {
  const std::string& program = GetParam();
  work_dir dir;
  dir.write(catalogueName(program), catalogueFor(program));
  const run_result first = with_arguments(program, "").in(dir, queryFor(program));
  ASSERT_TRUE(first.exitedWith(0)) << first.describe();
  ASSERT_TRUE(dir.exists("run_manifest.txt"));
  const std::string report = dir.read(reportOf(program));
  const std::string array = dir.read("array.dat");
  // With the old report gone, the one compared below can only come from the second run.
  ASSERT_EQ(::remove(dir.pathOf(reportOf(program)).c_str()), 0);

  const run_result again = with_arguments(program, "--reuse").in(dir, queryFor(program));
  ASSERT_TRUE(again.exitedWith(0)) << again.describe();
  // The distance tools print these words as their counting and sorting passes start, so their
  // absence shows that the stored files were used.
  EXPECT_EQ(again.out.find("please wait"), std::string::npos) << again.out;
  EXPECT_NE(again.err.find("straight to the menu"), std::string::npos) << again.err;
  EXPECT_EQ(dir.read(reportOf(program)), report);
  EXPECT_EQ(dir.read("array.dat"), array);
}

// Anything that does not match the manifest: the reason, then every pass.
TEST_P(reuse, a_stale_directory_runs_every_pass) {
  const std::string& program = GetParam();
  const std::string catalogue = catalogueName(program);
  // spoil is a plain function pointer, so the lambdas below cannot capture anything; the
  // catalogue's name reaches them as an argument. reason is the part of the error output that
  // tells one case from another.
  struct stale_case {
    const char* name;
    void (*spoil)(const work_dir&, const std::string& catalogue);
    const char* reason;
  };
  // Each case trips a different check. The second keeps the catalogue's size, so comparing sizes
  // alone would miss it. 100 bytes is less than one record of "array.dat" (528 or 544 bytes). The
  // few results here fit in one chunk, which leaves the sorted run in "sort2.dat".
  const std::vector<stale_case> cases = {
      {"catalogue grown by a blank line",
       [](const work_dir& d, const std::string& c) { d.write(c, d.read(c) + "\n"); }, "has changed"},
      {"catalogue edited to the same size",
       [](const work_dir& d, const std::string& c) {
         std::string text = d.read(c);
         // Changes one letter of a header and no matrix, so the catalogue still reads as whole and
         // the rerun can end with status 0. Both catalogues have a "Graph 2"; without it the index
         // would be out of range.
         text[text.find("Graph 2")] = 'g';
         d.write(c, text);
       },
       "has changed"},
      {"array.dat truncated",
       [](const work_dir& d, const std::string&) { d.write("array.dat", d.read("array.dat").substr(0, 100)); },
       "\"array.dat\" has 100 bytes"},
      {"result run removed", [](const work_dir& d, const std::string&) { ::remove(d.pathOf("sort2.dat").c_str()); },
       "\"sort2.dat\" is missing"},
      {"manifest cut", [](const work_dir& d, const std::string&) {
         const std::string text = d.read("run_manifest.txt");
         d.write("run_manifest.txt", text.substr(0, text.size() - 4));
       },
       "not a whole manifest"},
  };
  for (const stale_case& c : cases) {
    // A new directory for each case, so that one kind of damage cannot hide behind another.
    work_dir dir;
    dir.write(catalogue, catalogueFor(program));
    ASSERT_TRUE(with_arguments(program, "").in(dir, queryFor(program)).exitedWith(0));
    c.spoil(dir, catalogue);
    const run_result again = with_arguments(program, "--reuse").in(dir, queryFor(program));
    EXPECT_NE(again.err.find(std::string("--reuse: ")), std::string::npos) << c.name << ": " << again.err;
    EXPECT_NE(again.err.find(c.reason), std::string::npos) << c.name << ": " << again.err;
    EXPECT_NE(again.out.find("please wait"), std::string::npos) << c.name;
    EXPECT_TRUE(again.exitedWith(0)) << c.name << ": " << again.describe();
    // The rerun leaves a fresh manifest for the catalogue as it is now.
    const run_result third = with_arguments(program, "--reuse").in(dir, queryFor(program));
    // The catalogue cases stay spoiled here, so this passes only if the rerun recorded the changed
    // catalogue and not the first one.
    EXPECT_NE(third.err.find("straight to the menu"), std::string::npos) << c.name << ": " << third.err;
  }
}

INSTANTIATE_TEST_SUITE_P(programs, reuse, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Files another program wrote from the same catalogue are not this
// program's: the manifest names its writer.
TEST(reuse_elsewhere, another_programs_files_are_not_used) {
  // Both programs read "graphs.txt", so the catalogue itself matches and only the writer's name
  // can rule the files out.
  work_dir dir;
  dir.write("graphs.txt", catalogueFor("adjacency_distances"));
  ASSERT_TRUE(with_arguments("adjacency_distances", "").in(dir, "7\n").exitedWith(0));
  const run_result other = with_arguments("laplacian_distances", "--reuse").in(dir, "7\n");
  EXPECT_TRUE(other.exitedWith(0)) << other.describe();
  EXPECT_NE(other.err.find("written by adjacency_distances"), std::string::npos) << other.err;
  EXPECT_NE(other.out.find("please wait"), std::string::npos);
}

// A run that failed part way (a directory where "distances.dat" goes)
// leaves no manifest: the manifest of the earlier run went first.
TEST(reuse_elsewhere, a_partial_run_leaves_no_manifest) {
  work_dir dir;
  dir.write("graphs.txt", catalogueFor("slaplacian_distances"));
  ASSERT_TRUE(with_arguments("slaplacian_distances", "").in(dir, "7\n").exitedWith(0));
  // Makes sure there was a manifest to lose; otherwise its absence after the failed run would
  // prove nothing.
  ASSERT_TRUE(dir.exists("run_manifest.txt"));
  // The file has to go first, since mkdir fails on a name already taken. A directory cannot be
  // opened for writing even by root, so the failure does not depend on who runs the tests.
  ASSERT_EQ(::remove(dir.pathOf("distances.dat").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.pathOf("distances.dat").c_str(), 0755), 0);
  const run_result failed = with_arguments("slaplacian_distances", "").in(dir, "7\n");
  ASSERT_TRUE(failed.exitedWith(2)) << failed.describe();
  EXPECT_FALSE(dir.exists("run_manifest.txt"));
  // Only the reason is checked, not the exit status: the directory is still in the way of
  // "distances.dat".
  const run_result again = with_arguments("slaplacian_distances", "--reuse").in(dir, "7\n");
  EXPECT_NE(again.err.find("no \"run_manifest.txt\""), std::string::npos) << again.err;
}

// A reused run of a catalogue the pass read only in part ends as the run
// that wrote the files did: status 3, and how far the catalogue was read.
TEST(reuse_elsewhere, keeps_the_status_of_a_partial_catalogue) {
  work_dir dir;
  dir.write("graphs.txt", catalogueFor("adjacency_distances") + "Graph 5, cut\n0 1\n");
  const run_result first = with_arguments("adjacency_distances", "").in(dir, "7\n");
  ASSERT_TRUE(first.exitedWith(3)) << first.describe();
  const run_result again = with_arguments("adjacency_distances", "--reuse").in(dir, "7\n");
  EXPECT_TRUE(again.exitedWith(3)) << again.describe();
  EXPECT_NE(again.err.find("read only up to line 21 (graph \"Graph 5, cut\")"), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("4 graphs kept, 0 skipped"), std::string::npos) << again.err;
}

}  // namespace
