/*
 * Runs a program as a child process in a test's own directory and collects its output, exit status
 * or signal under a time limit. spawn sets up the pipes, pumpOnce moves bytes through them, and
 * reap waits for the end. runProgram does this in one call, while program_session keeps the child
 * and its output so far between calls, so a test can answer what it prints. Both read the outputs
 * while writing input, since either side could otherwise block on a full pipe. A descriptor of -1
 * means closed throughout.
 */
#include "program_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace {

namespace fs = std::filesystem;

// Reads errno when called, so it must come right after the call that failed.
std::runtime_error systemError(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// "Suite.Case/3" -> "Suite_Case_3", so a kept directory tells which test left it.
std::string currentTestTag() {
  // There is no current test outside a test body, for instance in global setup; the tag is then
  // "run".
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string tag = info ? std::string(info->test_suite_name()) + "." + info->name() : "run";
  for (char& c : tag)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  // Keeps the directory name well within the length a file name may have, with the random suffix
  // still to be added.
  if (tag.size() > 80) tag.resize(80);
  return tag;
}

// Resetting to -1 makes a second call harmless and tells pumpOnce to leave the descriptor out.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

using clock_type = std::chrono::steady_clock;

constexpr std::size_t kept_output = std::size_t(64) << 20;

// Capped at one second, so callers look at the clock again at least that often and the value fits
// an int: 600 s left gives 1000, 250 ms gives 250. A deadline already past gives 0, a poll that
// does not wait.
int millisecondsUntil(clock_type::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1000));
}

struct child_pipes {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
};

// fork/exec with the working directory, standard input as asked and both
// outputs on pipes.  Every descriptor the parent keeps is close-on-exec.
child_pipes spawn(const std::string& program, const std::string& dir, input_kind kind) {
  // Writing to a child that has closed its input would otherwise kill the test process; ignored,
  // the write fails with EPIPE. This is set once for the whole process. An ignored signal stays
  // ignored across exec, so the child restores the default.
  static const bool sigpipe_ignored = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)sigpipe_ignored;
  int in[2] = {-1, -1}, out[2], err[2];
  if (kind == input_kind::text && ::pipe2(in, O_CLOEXEC) != 0) throw systemError("pipe");
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw systemError("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw systemError("fork");
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    std::signal(SIGPIPE, SIG_DFL);
    // _exit skips the exit handlers and stdio buffers copied from the parent. The caller sees 126
    // for a failed setup and 127 for a failed exec as ordinary exit statuses.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    // Standard input is the pipe, or /dev/null, which is at its end at once, or no open descriptor
    // at all, so that reading fails. The copies dup2 makes do not carry close-on-exec and so
    // survive the exec.
    if (kind == input_kind::text) {
      ::dup2(in[0], 0);
    } else if (kind == input_kind::dev_null) {
      const int null = ::open("/dev/null", O_RDONLY);
      if (null < 0) ::_exit(126);
      ::dup2(null, 0);
      ::close(null);
    } else {
      ::close(0);
    }
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The program gets its own path as its sole argument, and execv does not search PATH.
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  child_pipes child;
  child.pid = pid;
  if (kind == input_kind::text) {
    ::close(in[0]);
    // Set non-blocking below: a large write could otherwise hang here while the child waits for
    // its output to be read.
    child.in = in[1];
    ::fcntl(child.in, F_SETFL, ::fcntl(child.in, F_GETFL) | O_NONBLOCK);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The parent's write ends had to be closed first; while it held them, these would not reach end
  // of file.
  child.out = out[0];
  child.err = err[0];
  return child;
}

// One round of poll over the child's pipes: writes what it can of `pending`
// to its standard input and appends what it wrote to the outputs.  Returns
// false once both outputs are closed.
bool pumpOnce(int& in, int& out, int& err, std::string& pending, run_result& result, int wait_ms) {
  pollfd fds[3];
  int n = 0;
  // Where each descriptor sits in fds, or -1 if it is not polled this round.
  int in_at = -1, out_at = -1, err_at = -1;
  // With nothing to write, input is left out: a writable pipe would make poll return at once,
  // again and again.
  if (in >= 0 && !pending.empty()) {
    fds[n] = {in, POLLOUT, 0};
    in_at = n++;
  }
  if (out >= 0) {
    fds[n] = {out, POLLIN, 0};
    out_at = n++;
  }
  if (err >= 0) {
    fds[n] = {err, POLLIN, 0};
    err_at = n++;
  }
  if (out < 0 && err < 0) return false;
  const int ready = ::poll(fds, n, wait_ms);
  if (ready < 0 && errno != EINTR) throw systemError("poll");
  // A timeout or an interrupting signal is not the end; the caller decides by its deadline.
  if (ready <= 0) return true;
  if (in_at >= 0 && fds[in_at].revents) {
    const ssize_t written = ::write(in, pending.data(), pending.size());
    if (written > 0) {
      // A pipe may take just part of the text, so what it took is removed and the rest waits for
      // the next round.
      pending.erase(0, static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
      pending.clear();  // the program closed its input (EPIPE): the rest is lost
      closeFd(in);
    }
  }
  char buffer[65536];
  const auto drain = [&](int at, int& fd, std::string& into) {
    // Any event counts, a hang-up included: the data left in the pipe is read first, and a later
    // read of 0 closes it.
    if (at < 0 || !fds[at].revents) return;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      // Beyond the limit bytes are still read but dropped, so the child does not block. With
      // 67,100,000 bytes held there is room for 8,864 of the 67,108,864; a read of 65,536 keeps
      // those and marks the output as cut.
      const std::size_t room = kept_output - std::min(kept_output, into.size());
      const std::size_t keep = std::min(static_cast<std::size_t>(got), room);
      into.append(buffer, keep);
      if (keep < static_cast<std::size_t>(got)) result.output_cut = true;
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN))
      closeFd(fd);
  };
  drain(out_at, out, result.out);
  drain(err_at, err, result.err);
  return out >= 0 || err >= 0;
}

// Waits for the child to end; kills it at the deadline.
void reap(pid_t pid, clock_type::time_point deadline, run_result& result) {
  int status = 0;
  for (;;) {
    // Asks without blocking, every 2 ms, so that the deadline can be noticed.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw systemError("waitpid");
    // The kill is sent once. If the caller has already set timed_out and killed the child, this
    // loop just waits for it to go.
    if (clock_type::now() >= deadline && !result.timed_out) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
    }
    ::usleep(2000);
  }
  if (WIFEXITED(status)) {
    result.exited = true;
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
}

}  // namespace

std::string programPath(const std::string& name) {
  // The paths are macros fixed when the tests are built; an unknown name throws rather than
  // yielding an empty path.
  static const std::map<std::string, std::string> paths = {
      {"slaplacian_distances", SLAPLACIAN_DISTANCES_PATH},
      {"laplacian_distances", LAPLACIAN_DISTANCES_PATH},
      {"adjacency_distances", ADJACENCY_DISTANCES_PATH},
      {"laplacian_energy", LAPLACIAN_ENERGY_PATH},
      {"slaplacian_distances_small_chunk", SLAPLACIAN_DISTANCES_SMALL_CHUNK_PATH},
      {"laplacian_distances_small_chunk", LAPLACIAN_DISTANCES_SMALL_CHUNK_PATH},
      {"adjacency_distances_small_chunk", ADJACENCY_DISTANCES_SMALL_CHUNK_PATH},
      {"laplacian_energy_small_chunk", LAPLACIAN_ENERGY_SMALL_CHUNK_PATH},
  };
  const auto found = paths.find(name);
  if (found == paths.end()) throw std::invalid_argument("no program named " + name);
  return found->second;
}

work_dir::work_dir() {
  const fs::path scratch = TEST_SCRATCH_DIR;
  fs::create_directories(scratch);
  std::string pattern = (scratch / (currentTestTag() + ".XXXXXX")).string();
  // mkdtemp writes the chosen name into the string itself, which then becomes the path.
  if (::mkdtemp(pattern.data()) == nullptr) throw systemError("mkdtemp " + pattern);
  path_ = pattern;
}

work_dir::~work_dir() {
  // A failed test keeps its files for inspection, and the path is printed so they can be found.
  if (keep_ || ::testing::Test::HasFailure()) {
    std::cerr << "work directory kept: " << path_ << "\n";
    return;
  }
  // The error code form does not throw on a failed removal, which would end the process from a
  // destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void work_dir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(pathOf(name), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the check, so a failure to flush the last bytes is noticed too.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + pathOf(name));
}

std::string work_dir::read(const std::string& name) const {
  std::ifstream file(pathOf(name), std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + pathOf(name));
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw std::runtime_error("cannot read " + pathOf(name));
  return bytes;
}

bool work_dir::exists(const std::string& name) const {
  std::error_code ignored;
  // The link itself is examined, so a dangling link exists. A status that cannot be determined
  // counts as absent.
  return fs::symlink_status(pathOf(name), ignored).type() != fs::file_type::not_found &&
         fs::symlink_status(pathOf(name), ignored).type() != fs::file_type::none;
}

std::vector<std::string> work_dir::names() const {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(path_)) found.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare against a fixed list.
  std::sort(found.begin(), found.end());
  return found;
}

std::string run_result::describe() const {
  std::ostringstream text;
  if (timed_out)
    text << "timed out and killed";
  else if (exited)
    text << "exited with status " << exit_status;
  else
    text << "killed by signal " << signal << " (" << strsignal(signal) << ")";
  if (output_cut) text << ", output cut at 64 MiB per stream";
  // Shows the end of standard output but the first 4000 bytes of standard error, where the first
  // complaint stands.
  text << "\n--- stdout (" << out.size() << " bytes, last 2000) ---\n"
       << (out.size() > 2000 ? out.substr(out.size() - 2000) : out) << "\n--- stderr ---\n"
       << (err.size() > 4000 ? err.substr(0, 4000) : err);
  return text.str();
}

std::chrono::seconds defaultTimeout() { return std::chrono::seconds(600); }

run_result runProgram(const std::string& program, const work_dir& dir, const std::string& input, input_kind kind,
                      std::chrono::seconds timeout) {
  // One deadline covers both the exchange and the wait for the exit.
  const auto deadline = clock_type::now() + timeout;
  child_pipes child = spawn(program, dir.path(), kind);
  run_result result;
  std::string pending = kind == input_kind::text ? input : std::string();
  // Without input the pipe is closed at once, so a program that reads sees the end instead of
  // waiting.
  if (pending.empty()) closeFd(child.in);
  while (clock_type::now() < deadline) {
    // Once all is written, closing tells the program that its input is complete.
    if (child.in >= 0 && pending.empty()) closeFd(child.in);
    if (!pumpOnce(child.in, child.out, child.err, pending, result, millisecondsUntil(deadline))) break;
  }
  // The loop ends with both outputs closed or with the time used up; one still open here means the
  // latter.
  if (child.out >= 0 || child.err >= 0) {  // still running at the deadline
    result.timed_out = true;
    ::kill(child.pid, SIGKILL);
  }
  closeFd(child.in);
  closeFd(child.out);
  closeFd(child.err);
  // A program may close its outputs and run on, so reap still watches the deadline.
  reap(child.pid, deadline, result);
  return result;
}

program_session::program_session(const std::string& program, const work_dir& dir) {
  child_pipes child = spawn(program, dir.path(), input_kind::text);
  pid_ = child.pid;
  in_ = child.in;
  out_ = child.out;
  err_ = child.err;
}

program_session::~program_session() {
  // After finish the id is -1, so a child already collected is neither killed nor waited for
  // again.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  closeFd(in_);
  closeFd(out_);
  closeFd(err_);
}

bool program_session::pump(clock_type::time_point deadline) {
  // Empty pending text keeps input out of the poll: this reads output and leaves the child's input
  // open.
  std::string nothing;
  return pumpOnce(in_, out_, err_, nothing, result_, millisecondsUntil(deadline));
}

void program_session::send(const std::string& text) {
  std::string pending = text;
  const auto deadline = clock_type::now() + defaultTimeout();
  // Stops early if the child closes its input or both outputs; the unsent rest is then dropped
  // without an error.
  while (!pending.empty() && in_ >= 0 && clock_type::now() < deadline)
    if (!pumpOnce(in_, out_, err_, pending, result_, millisecondsUntil(deadline))) break;
}

void program_session::closeInput() { closeFd(in_); }

bool program_session::waitForOutput(const std::string& text, std::size_t from, std::chrono::seconds timeout) {
  const auto deadline = clock_type::now() + timeout;
  for (;;) {
    // Tested before the clock, so text that has already arrived counts even with no time left.
    // Starting at from avoids matching an earlier occurrence, as the output accumulates over the
    // session.
    if (result_.out.size() >= from && result_.out.find(text, from) != std::string::npos) return true;
    if (clock_type::now() >= deadline || !pump(deadline)) return false;
  }
}

run_result program_session::finish(std::chrono::seconds timeout) {
  const auto deadline = clock_type::now() + timeout;
  // Many programs end when their input does, so it is closed before waiting for the outputs to
  // close.
  closeFd(in_);
  while (clock_type::now() < deadline && pump(deadline)) {
  }
  if (out_ >= 0 || err_ >= 0) {
    result_.timed_out = true;
    ::kill(pid_, SIGKILL);
  }
  closeFd(out_);
  closeFd(err_);
  reap(pid_, deadline, result_);
  // Tells the destructor that the child is gone; its number may by then belong to another process.
  pid_ = -1;
  return result_;
}

}  // namespace test_support
