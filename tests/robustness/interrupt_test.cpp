// Runs stopped by SIGINT, SIGTERM or SIGHUP in the middle of the counting
// pass or the sort.  The test chooses the moment, whatever the machine's
// speed: one of the files the program writes at that moment (a chunk set
// aside while counting, the result file while merging) is a FIFO with a
// one-page buffer that nobody reads, so the program blocks in its write
// there and stays at that point until the signal comes.  The run must end
// by that signal with a message, leaving no temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>

#include "robustness_support.h"

namespace {

using test_support::run_result;
using test_support::work_dir;

enum class phase {
  counting,  // chunk files being set aside while the records are made
  merging,   // after "Sorting ..., please wait...", the result being written
};

struct interrupt_case {
  const char* name;
  int signal_number;
  phase when;
  int chunk_files;  // counting: the program is held while writing chunk file chunk_files - 1
  bool energy;      // laplacian_energy instead of slaplacian_distances
};

void PrintTo(const interrupt_case& c, std::ostream* out) { *out << c.name; }

// A FIFO in place of a file the program will write, its read end held open
// and never read: the writer's open succeeds, its first page fills the
// buffer, and its next write blocks.
class holding_fifo {
 public:
  holding_fifo(const work_dir& dir, const std::string& name) {
    const std::string path = dir.pathOf(name);
    if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path + ": " + std::strerror(errno));
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("open " + path + ": " + std::strerror(errno));
    ::fcntl(fd_, F_SETPIPE_SZ, 4096);
  }
  ~holding_fifo() { ::close(fd_); }
  holding_fifo(const holding_fifo&) = delete;
  holding_fifo& operator=(const holding_fifo&) = delete;

  // True once the program has written into the FIFO (it is then held
  // there, since the records it writes are more than one page); the bound is
  // only a guard against a program that never gets there.
  // A writer that opens and closes the file without writing (the program
  // makes its result files empty at the start) only leaves a hang-up, which
  // the wait passes over.
  // The session's output is taken in meanwhile, so that the program never
  // waits on a full console pipe instead.
  bool waitForWriter(test_support::program_session& session, std::chrono::seconds bound) const {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
      session.waitForOutput("\x01", 0, std::chrono::seconds(1));
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) == 1 && (p.revents & POLLIN) != 0) return true;
      if ((p.revents & POLLHUP) != 0) ::usleep(20000);
    }
    return false;
  }

 private:
  int fd_ = -1;
};

class interrupted_run : public ::testing::TestWithParam<interrupt_case> {};

TEST_P(interrupted_run, leaves_no_temporary_file) {
  const interrupt_case& c = GetParam();
  work_dir dir;
  // slaplacian: 1,200 graphs give 719,400 distances in 720 chunks of 1,000;
  // laplacian_energy: 20,000 graphs, 20 chunks.  Both merges of an even
  // number of chunks write "sort1.dat".
  const char* program = c.energy ? "laplacian_energy_small_chunk" : "slaplacian_distances_small_chunk";
  dir.write(c.energy ? "graphs_L.txt" : "graphs.txt",
            c.energy ? robustness::randomCatalogue(20000, 3, 21, true) : robustness::randomCatalogue(1200, 8, 21));
  const std::string sorting = c.energy ? "Sorting energies, please wait..." : "Sorting distances, please wait...";
  const holding_fifo hold(
      dir, c.when == phase::counting ? "sort_chunk_" + std::to_string(c.chunk_files - 1) + ".tmp" : "sort1.dat");

  test_support::program_session session(test_support::programPath(program), dir);
  ASSERT_TRUE(hold.waitForWriter(session, std::chrono::seconds(300))) << session.err();
  if (c.when == phase::merging) {
    ASSERT_TRUE(session.waitForOutput(sorting)) << session.err();
  }
  ASSERT_EQ(::kill(session.pid(), SIGSTOP), 0);
  // Where the held program stands.
  const std::size_t chunks_before = robustness::temporaryFiles(dir).size();
  // Take in, for a second, what it wrote before it was held (a text it never writes).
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

namespace {

// Runs the small-chunk slaplacian_distances from a bash script in dir, with
// the shell text `around` around it ("$PROG" stands for the program); the
// script leaves the program's status in "status.txt".
run_result run_in_shell(const work_dir& dir, const std::string& around) {
  const std::string program = test_support::programPath("slaplacian_distances_small_chunk");
  dir.write("run.sh", "#!/bin/bash\nPROG='" + program + "'\n" + around + "\n");
  ::chmod(dir.pathOf("run.sh").c_str(), 0755);
  return test_support::runProgram(dir.pathOf("run.sh"), dir, "");
}

std::string counting_echoes(int graphs, int order) {
  std::string text;
  for (int k = 1; k <= graphs; ++k) text += std::to_string(k) + ", n = " + std::to_string(order) + "\n";
  return text + "Counting distances, please wait...\n";
}

// A run piped into head: the reader goes once the counting pass has begun,
// and the program's next line, the sort's, meets a closed pipe.  SIGPIPE
// used to end it at once, leaving every chunk file behind and saying
// nothing.
TEST(killed_from_outside, closed_output_pipe_left_chunk_files) {
  work_dir dir;
  dir.write("graphs.txt", robustness::randomCatalogue(600, 8, 31));  // 179,700 distances, 180 chunks
  const std::size_t before_sort = counting_echoes(600, 8).size();
  const run_result shell = run_in_shell(
      dir, "printf '7\\n' | \"$PROG\" 2> err.txt | head -c " + std::to_string(before_sort) +
               " > /dev/null\necho \"${PIPESTATUS[1]}\" > status.txt");
  ASSERT_TRUE(shell.exitedWith(0)) << shell.describe();
  EXPECT_EQ(dir.read("status.txt"), std::to_string(128 + SIGPIPE) + "\n");
  EXPECT_NE(dir.read("err.txt").find("interrupted; temporary files removed"), std::string::npos);
  EXPECT_TRUE(robustness::temporaryFiles(dir).empty()) << robustness::temporaryFiles(dir).size() << " left";
}

// A file size limit (ulimit -f) below the size of "distances.dat": SIGXFSZ
// used to kill the program in the middle of the counting pass, with no
// message and the chunk files left.  Now the write fails like any other.
TEST(killed_from_outside, file_size_limit_killed_the_run_without_a_message) {
  work_dir dir;
  dir.write("graphs.txt", robustness::randomCatalogue(600, 8, 32));  // "distances.dat": 5.5 MiB
  const run_result shell =
      run_in_shell(dir, "ulimit -f 1024\nprintf '7\\n' | \"$PROG\" > out.txt 2> err.txt\necho $? > status.txt");
  ASSERT_TRUE(shell.exitedWith(0)) << shell.describe();
  EXPECT_EQ(dir.read("status.txt"), "2\n");
  EXPECT_EQ(robustness::fileNamedInError(dir.read("err.txt"), "slaplacian_distances"), "distances.dat")
      << dir.read("err.txt");
  EXPECT_NE(dir.read("err.txt").find("File too large"), std::string::npos);
  EXPECT_TRUE(robustness::temporaryFiles(dir).empty()) << robustness::temporaryFiles(dir).size() << " left";
  EXPECT_EQ(dir.read("out.txt").find("Sorting distances"), std::string::npos);
}

}  // namespace
