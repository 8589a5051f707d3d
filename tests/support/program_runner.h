// Running the real programs from a test, as a user does: a fresh working
// directory, files written into it, a program started there with a given
// standard input, its standard output, standard error and exit status
// captured, and the files it left read back as bytes.
//
//   test_support::work_dir dir;                      // fresh, empty
//   dir.write("graphs.txt", catalogue);
//   auto run = test_support::runProgram(test_support::programPath("adjacency_distances"),
//                                       dir, "7\n");
//   EXPECT_TRUE(run.exitedWith(0)) << run.describe();
//   std::string array = dir.read("array.dat");
//
// A program that has not ended within the timeout (600 s by default: a
// guard against a hung program, never a measure of speed) is killed; the
// result then says timed_out and exitedWith() is false.
#ifndef TESTS_SUPPORT_PROGRAM_RUNNER_H
#define TESTS_SUPPORT_PROGRAM_RUNNER_H

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test_support {

// Path of a built program: "slaplacian_distances", "laplacian_distances",
// "adjacency_distances", "laplacian_energy", or one of them with the suffix
// "_small_chunk" (the same program linked with a sort chunk of 1,000
// records).  Throws std::invalid_argument for any other name.
std::string programPath(const std::string& name);

// A temporary directory made with mkdtemp under the build tree.  It is
// removed with everything in it when the object goes, unless the running
// GoogleTest test has failed (the path is then printed and the directory
// kept for inspection) or keep() was called.
class work_dir {
 public:
  work_dir();
  ~work_dir();
  work_dir(const work_dir&) = delete;
  work_dir& operator=(const work_dir&) = delete;

  const std::string& path() const { return path_; }
  std::string pathOf(const std::string& name) const { return path_ + "/" + name; }

  // Creates or truncates the file and writes the bytes; throws on failure.
  void write(const std::string& name, const std::string& bytes) const;
  // The whole file as bytes; throws std::runtime_error if it cannot be read.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // The names in the directory, sorted, without "." and "..".
  std::vector<std::string> names() const;
  void keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

// What a program's standard input is.
enum class input_kind {
  text,      // a pipe carrying the given text, then end of file
  dev_null,  // /dev/null
  closed     // descriptor 0 not open at all
};

struct run_result {
  bool timed_out = false;
  bool exited = false;   // ended through exit/return
  int exit_status = -1;  // when exited
  int signal = 0;        // when killed by a signal (SIGKILL after a timeout)
  std::string out;       // standard output
  std::string err;       // standard error
  // Each stream keeps at most its first 64 MiB, so that a program caught in
  // an endless loop of output cannot exhaust memory before the timeout.
  bool output_cut = false;

  bool exitedWith(int status) const { return exited && exit_status == status; }
  // One line for assertion messages: how it ended, then both streams.
  std::string describe() const;
};

std::chrono::seconds defaultTimeout();

// Runs the program in dir with no arguments and waits for it.
run_result runProgram(const std::string& program, const work_dir& dir, const std::string& input,
                      input_kind kind = input_kind::text,
                      std::chrono::seconds timeout = defaultTimeout());

// A program running in the background with its standard input, output and
// error on pipes, for dialogues where the test acts between prompts (say,
// deletes a file while the program waits at the menu).
class program_session {
 public:
  program_session(const std::string& program, const work_dir& dir);
  ~program_session();  // kills the program if it still runs
  program_session(const program_session&) = delete;
  program_session& operator=(const program_session&) = delete;

  // Writes the text to the program's standard input (all of it).
  void send(const std::string& text);
  // Closes the program's standard input: it then reads end of file.
  void closeInput();
  // Waits until standard output holds `text` at or after byte `from`;
  // returns false if the program ends or the timeout passes first.
  bool waitForOutput(const std::string& text, std::size_t from = 0,
                     std::chrono::seconds timeout = defaultTimeout());
  // Everything written to standard output / error so far.
  const std::string& out() const { return result_.out; }
  const std::string& err() const { return result_.err; }
  // The program's process, for a test that signals it; -1 after finish().
  pid_t pid() const { return pid_; }
  // Closes standard input and waits for the end (killing after the timeout).
  run_result finish(std::chrono::seconds timeout = defaultTimeout());

 private:
  bool pump(std::chrono::steady_clock::time_point deadline);  // false once both outputs closed
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  run_result result_;
};

}  // namespace test_support

#endif
