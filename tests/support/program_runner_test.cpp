// The harness itself: input reaches the program, large outputs do not
// deadlock, exit statuses and signals are told apart, a hung program is
// killed at the timeout, and the work directory behaves.
#include "program_runner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>

using namespace test_support;

namespace {

// A one-line shell script in dir, for a command with arguments.
std::string script(const work_dir& dir, const std::string& name, const std::string& line) {
  dir.write(name, "#!/bin/sh\n" + line + "\n");
  ::chmod(dir.pathOf(name).c_str(), 0755);
  return dir.pathOf(name);
}

}  // namespace

TEST(ProgramRunner, PassesInputAndCapturesLargeOutput) {
  work_dir dir;
  std::string big(3 << 20, 'x');  // more than any pipe buffer, both ways
  const run_result run = runProgram("/bin/cat", dir, big);
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  EXPECT_EQ(run.out, big);
}

TEST(ProgramRunner, TellsStatusSignalAndTimeoutApart) {
  work_dir dir;
  EXPECT_TRUE(runProgram("/bin/false", dir, "").exitedWith(1));
  EXPECT_TRUE(runProgram("/bin/true", dir, "", input_kind::closed).exitedWith(0));
  // A program that never ends by itself is killed at the timeout.
  const run_result hung = runProgram(script(dir, "hang.sh", "exec sleep 600"), dir, "", input_kind::dev_null,
                                     std::chrono::seconds(1));
  EXPECT_TRUE(hung.timed_out);
  EXPECT_FALSE(hung.exited);
  EXPECT_EQ(hung.signal, SIGKILL);
}

TEST(ProgramRunner, KeepsAtMost64MiBOfAStream) {
  work_dir dir;
  // 80 MiB, given all the time it needs: what is kept does not depend on
  // how fast the machine makes it.
  const run_result run = runProgram(script(dir, "zeros.sh", "exec head -c 83886080 /dev/zero"), dir, "",
                                    input_kind::dev_null, std::chrono::seconds(600));
  EXPECT_TRUE(run.exitedWith(0)) << run.describe();
  EXPECT_TRUE(run.output_cut);
  EXPECT_EQ(run.out.size(), std::size_t(64) << 20);
}

TEST(ProgramRunner, RunsInTheWorkDirectory) {
  work_dir dir;
  dir.write("a.txt", std::string("one\0two", 7));
  EXPECT_EQ(dir.read("a.txt"), std::string("one\0two", 7));
  EXPECT_TRUE(dir.exists("a.txt"));
  EXPECT_FALSE(dir.exists("b.txt"));
  const run_result run = runProgram("/bin/pwd", dir, "", input_kind::dev_null);
  EXPECT_EQ(run.out, dir.path() + "\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.txt"});
  EXPECT_THROW(dir.read("b.txt"), std::runtime_error);
  EXPECT_FALSE(programPath("adjacency_distances_small_chunk").empty());
}

TEST(ProgramRunner, SessionWaitsForOutputBetweenInputs) {
  work_dir dir;
  program_session cat("/bin/cat", dir);
  cat.send("first\n");
  ASSERT_TRUE(cat.waitForOutput("first\n"));
  cat.send("second\n");
  ASSERT_TRUE(cat.waitForOutput("second\n", 6));
  const run_result run = cat.finish();
  EXPECT_TRUE(run.exitedWith(0)) << run.describe();
  EXPECT_EQ(run.out, "first\nsecond\n");
}
