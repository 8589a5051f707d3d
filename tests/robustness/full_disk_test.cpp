// Full disks, made for real: a small tmpfs mounted over the working
// directory.  Every amount of free space from none to enough, and every
// number of free inodes, is tried on a catalogue whose run passes through
// every phase (catalogue pass, counting pass, sort chunks set aside, merge,
// a query report).  Whatever the limit, the program either completes with
// exactly the files of an unlimited run, or ends with status 2 and a
// message naming the file that failed, leaving no temporary file and no
// later pass run on a half-written input.
//
// Mounting needs the right to mount (root, as in CI); where it is refused,
// the tests say so and skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "robustness_support.h"

namespace {

using robustness::page;
using robustness::pagesFor;
using robustness::small_disk;
using test_support::run_result;
using test_support::work_dir;

struct disk_tool {
  const char* name;          // the program, as it prefixes its messages
  const char* program;       // its small-chunk twin: several sort chunks from a small catalogue
  const char* catalogue_name;
  std::string catalogue;
  const char* menu_input;    // one query report, then the exit option
  const char* counting_file;
  const char* query_report;
  const char* menu_text;     // a piece of the menu: shown once the sort is done
};

std::vector<disk_tool> tools() {
  return {
      // 60 graphs: 1,770 distances, two sort chunks.
      {"slaplacian_distances", "slaplacian_distances_small_chunk", "graphs.txt",
       robustness::randomCatalogue(60, 8, 11), "2\n7\n", "distances.dat", "slaplacian_distances_ascending.txt",
       " 7)Exit\n"},
      // 1,500 graphs: 1,500 energies, two sort chunks.
      {"laplacian_energy", "laplacian_energy_small_chunk", "graphs_L.txt",
       robustness::randomCatalogue(1500, 4, 12, true), "2\n4\n", "energy.dat", "Energies_Ascending.txt",
       " 4)Exit\n"},
  };
}

void PrintTo(const disk_tool& tool, std::ostream* out) { *out << tool.name; }

// The files and bytes of a run with no limit.
struct reference_run {
  std::map<std::string, std::string> files;
  std::uint64_t pages = 0;  // what they take on a tmpfs, the catalogue included
};

reference_run unlimited_run(const disk_tool& tool) {
  work_dir dir;
  dir.write(tool.catalogue_name, tool.catalogue);
  const run_result run = test_support::runProgram(test_support::programPath(tool.program), dir, tool.menu_input);
  EXPECT_TRUE(run.exitedWith(0)) << run.describe();
  reference_run reference;
  for (const std::string& name : dir.names()) {
    reference.files[name] = dir.read(name);
    reference.pages += pagesFor(reference.files[name].size());
  }
  return reference;
}

class full_disk : public ::testing::TestWithParam<disk_tool> {
 protected:
  void SetUp() override {
    std::string reason;
    if (!robustness::canMountTmpfs(reason)) GTEST_SKIP() << "full-disk tests skipped: cannot mount a tmpfs (" << reason << ")";
  }
};

// Checks one limited run; returns the file its message names ("" for a
// complete run).
std::string check_limited_run(const disk_tool& tool, const reference_run& reference, const work_dir& dir,
                              const run_result& run, const std::string& limit) {
  const std::vector<std::string> leftovers = robustness::temporaryFiles(dir);
  EXPECT_TRUE(leftovers.empty()) << limit << ": " << leftovers.front();
  if (run.exitedWith(0)) {
    for (const auto& [name, bytes] : reference.files) {
      EXPECT_TRUE(dir.exists(name) && dir.read(name) == bytes) << limit << ": " << name << " differs";
    }
    return "";
  }
  EXPECT_TRUE(run.exitedWith(2)) << limit << ": " << run.describe();
  const std::string named = robustness::fileNamedInError(run.err, tool.name);
  EXPECT_NE(named, "") << limit << ": no file named: " << run.err;
  const bool menu_shown = run.out.find(tool.menu_text) != std::string::npos;
  if (named == tool.query_report) {
    EXPECT_TRUE(menu_shown) << limit;
  } else {
    // A pass that failed ends the run there: no later pass, no menu.
    EXPECT_FALSE(menu_shown) << limit << ": the menu came after a failure of " << named;
    EXPECT_FALSE(dir.exists(tool.query_report)) << limit;
  }
  return named;
}

std::string summary(const std::map<std::string, std::vector<std::uint64_t>>& outcomes, const char* unit) {
  std::string text;
  for (const auto& [named, limits] : outcomes) {
    text += "  " + (named.empty() ? std::string("(complete run)") : named) + ": " + std::to_string(limits.size()) +
            " " + unit + " values, " + std::to_string(limits.front()) + " to " + std::to_string(limits.back()) + "\n";
  }
  return text;
}

TEST_P(full_disk, every_amount_of_free_space_ends_cleanly) {
  const disk_tool& tool = GetParam();
  const reference_run reference = unlimited_run(tool);
  const std::uint64_t catalogue_pages = pagesFor(tool.catalogue.size());
  std::map<std::string, std::vector<std::uint64_t>> outcomes;  // named file -> free pages
  std::string working_directory;
  // Page by page where the small files fail, then in about 64 steps.
  const std::uint64_t step = std::max<std::uint64_t>(1, reference.pages / 64);
  for (std::uint64_t free_pages = 0; free_pages <= reference.pages + 2; free_pages += free_pages < 16 ? 1 : step) {
    work_dir dir;
    small_disk disk(dir, (catalogue_pages + free_pages) * page);
    ASSERT_TRUE(disk.mounted()) << disk.failure();
    dir.write(tool.catalogue_name, tool.catalogue);
    const run_result run = test_support::runProgram(test_support::programPath(tool.program), dir, tool.menu_input);
    std::string named =
        check_limited_run(tool, reference, dir, run, std::to_string(free_pages) + " free pages");
    if (named == dir.path()) {
      EXPECT_NE(run.err.find("not enough room"), std::string::npos) << run.err;
      named = "(the working directory: not enough room)";
    }
    outcomes[named].push_back(free_pages);
    if (HasFailure()) break;
  }
  std::cout << tool.name << ", by free space:\n" << summary(outcomes, "free-page");
  // Enough room completes the run; less fails it in the catalogue pass, or
  // in the counting pass's check of the room that the distances and their
  // sort will take.  (That check keeps the later writes of the counting
  // pass and the sort from meeting a full disk unless something else
  // fills it meanwhile, and the query report fits in the room the sort's
  // chunk files gave back: the tests below fill the disk while it runs.)
  EXPECT_TRUE(outcomes.count(""));
  EXPECT_TRUE(outcomes.count("array.dat"));
  EXPECT_TRUE(outcomes.count("(the working directory: not enough room)"));
}

TEST_P(full_disk, every_number_of_free_inodes_ends_cleanly) {
  const disk_tool& tool = GetParam();
  const reference_run reference = unlimited_run(tool);
  std::map<std::string, std::vector<std::uint64_t>> outcomes;  // named file -> inodes
  // Two inodes hold the directory itself and the catalogue.
  for (std::uint64_t inodes = 2; inodes <= reference.files.size() + 4; ++inodes) {
    work_dir dir;
    small_disk disk(dir, (reference.pages + 64) * page, inodes);
    ASSERT_TRUE(disk.mounted()) << disk.failure();
    dir.write(tool.catalogue_name, tool.catalogue);
    const run_result run = test_support::runProgram(test_support::programPath(tool.program), dir, tool.menu_input);
    const std::string limit = std::to_string(inodes) + " inodes";
    const std::string named = check_limited_run(tool, reference, dir, run, limit);
    if (!named.empty()) {
      EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << limit << ": " << run.err;
      EXPECT_FALSE(dir.exists(named)) << limit << ": " << named << " exists, yet its creation failed";
    }
    outcomes[named].push_back(inodes);
    if (HasFailure()) break;
  }
  std::cout << tool.name << ", by inodes:\n" << summary(outcomes, "inode");
  // Each file the run creates is, at some limit, the one that cannot be
  // created: the catalogue pass's two, the counting pass's, both run files
  // and the sort's chunk file.
  for (const std::string& name : {std::string("array.dat"), std::string(tool.counting_file), std::string("sort1.dat"),
                                  std::string("sort2.dat"), std::string("sort_chunk_0.tmp")}) {
    EXPECT_TRUE(outcomes.count(name)) << name << " never failed";
  }
  EXPECT_TRUE(outcomes.count(""));
}

// The disk fills up while the program waits at its menu; the next query
// report cannot be written.
TEST_P(full_disk, query_report_on_a_disk_filled_at_the_menu) {
  const disk_tool& tool = GetParam();
  const reference_run reference = unlimited_run(tool);
  work_dir dir;
  small_disk disk(dir, (reference.pages + 64) * page);
  ASSERT_TRUE(disk.mounted()) << disk.failure();
  dir.write(tool.catalogue_name, tool.catalogue);
  test_support::program_session session(test_support::programPath(tool.program), dir);
  ASSERT_TRUE(session.waitForOutput(tool.menu_text)) << session.out() << session.err();
  disk.fillLeaving(0);
  session.send(tool.menu_input);
  const run_result run = session.finish();
  EXPECT_TRUE(run.exitedWith(2)) << run.describe();
  EXPECT_EQ(robustness::fileNamedInError(run.err, tool.name), tool.query_report) << run.err;
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  EXPECT_TRUE(robustness::temporaryFiles(dir).empty());
}

// Another program fills the disk while the counting pass runs: its writes,
// or the sort's after it, meet the full disk.  Which one does depends on
// timing; each must end the same way.
TEST_P(full_disk, disk_filled_by_another_writer_during_the_counting_pass) {
  const disk_tool& tool = GetParam();
  const std::string name = tool.name;
  // Enough graphs for many chunks: 79,800 distances, or 9,000 energies.
  const std::string catalogue = name == "laplacian_energy" ? robustness::randomCatalogue(9000, 3, 13, true)
                                                           : robustness::randomCatalogue(400, 6, 13);
  work_dir dir;
  small_disk disk(dir, 64 << 20);
  ASSERT_TRUE(disk.mounted()) << disk.failure();
  dir.write(tool.catalogue_name, catalogue);
  test_support::program_session session(test_support::programPath(tool.program), dir);
  ASSERT_TRUE(session.waitForOutput(name == "laplacian_energy" ? "Counting L-energies" : "Counting distances"))
      << session.err();
  disk.fillLeaving(0);
  session.send(tool.menu_input);
  const run_result run = session.finish();
  EXPECT_TRUE(robustness::temporaryFiles(dir).empty());
  if (run.exitedWith(0)) {
    std::cout << "the run ended before the disk was full\n";
    return;
  }
  EXPECT_TRUE(run.exitedWith(2)) << run.describe();
  const std::string named = robustness::fileNamedInError(run.err, tool.name);
  std::cout << "the full disk failed: " << named << "\n";
  EXPECT_NE(named, "") << run.err;
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  if (named != tool.query_report) {
    EXPECT_EQ(run.out.find(tool.menu_text), std::string::npos) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(programs, full_disk, ::testing::ValuesIn(tools()),
                         [](const ::testing::TestParamInfo<disk_tool>& info) { return info.param.name; });

}  // namespace
