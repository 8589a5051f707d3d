#include "input/geng_source.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace spectral::search {

namespace {

// Starts the program with its standard output into a pipe; returns the
// child's pid and sets `from_child` to the pipe's reading end.  posix_spawnp
// looks the program up on PATH and reports a program it cannot start as
// its return value, without a shell between.
pid_t start_writing_to_pipe(const std::string& command, char* const* argv, int& from_child) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw error::failure("cannot start \"" + command + "\"");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  pid_t child = -1;
  const int code = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (code != 0) {
    ::close(ends[0]);
    if (code == ENOENT) throw error::failure("nauty-geng is not installed (Debian: nauty), or not on PATH");
    throw error::failure("cannot start \"" + command + "\"");
  }
  from_child = ends[0];
  return child;
}

// The exit status of the child, waited for.
int wait_for(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

geng_source::geng_source(int order, int k, int m, bool connected)
    : geng_source(geng_request{order, -1, connected, k, m}) {}

std::vector<std::string> geng_arguments(const geng_request& request) {
  std::vector<std::string> words = {"-q"};
  if (request.connected) words.push_back("-c");
  words.push_back(std::to_string(request.order));
  if (request.edges >= 0) words.push_back(std::to_string(request.edges) + ":" + std::to_string(request.edges));
  words.push_back(std::to_string(request.k) + "/" + std::to_string(request.m));
  return words;
}

geng_source::geng_source(const geng_request& request) {
  std::vector<std::string> words = {"nauty-geng"};
  for (std::string& w : geng_arguments(request)) words.push_back(std::move(w));
  std::vector<char*> argv;
  for (std::string& w : words) {
    command_ += (command_.empty() ? "" : " ") + w;
    argv.push_back(w.data());
  }
  argv.push_back(nullptr);
  child_ = start_writing_to_pipe(command_, argv.data(), from_child_);
  graphs_ = std::make_unique<graph6_source>(std::make_unique<files::line_input>(from_child_, command_));
}

// Left before the end of geng's output (an error elsewhere): closing the
// pipe ends geng at its next write, then it is waited for.
geng_source::~geng_source() {
  if (from_child_ >= 0) ::close(from_child_);
  if (child_ > 0) wait_for(child_);
}

void geng_source::finish() {
  ::close(from_child_);
  from_child_ = -1;
  const int status = wait_for(child_);
  child_ = -1;
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      throw error::failure("nauty-geng is not installed (Debian: nauty), or not on PATH");
    }
    throw error::failure("\"" + command_ + "\" failed");
  }
}

bool geng_source::next(input_graph& out) {
  if (child_ < 0) return false;
  if (graphs_->next(out)) return true;
  finish();
  return false;
}

}  // namespace spectral::search
