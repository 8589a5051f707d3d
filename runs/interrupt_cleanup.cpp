#include "interrupt_cleanup.h"

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace spectral::runs {

namespace {

constexpr int names_per_block = 64;
constexpr int longest_name = 128;

// The names of the registered files, in blocks chained on as they fill up,
// so that a sort of any number of chunks is cleaned up.  Only the thread
// that installed the handlers changes them, and only with the signals
// blocked; the handler reads them on that same thread (see on_interrupt),
// so it never meets a half-made entry.
struct name_block {
  char names[names_per_block][longest_name];
  int used = 0;
  name_block* next = nullptr;
};
name_block first_block;
name_block* last_block = &first_block;

char message[256] = "interrupted; temporary files removed\n";
bool installed = false;
pthread_t main_thread;
long main_thread_id = 0;

void on_interrupt(int signal_number) {
  // A signal that a helper thread (a background writer, a spectrum worker)
  // took goes on to the main thread, which alone may change the table: it
  // arrives there at once, or as soon as a registration unblocks it.
  if (::syscall(SYS_gettid) != main_thread_id) {
    ::pthread_kill(main_thread, signal_number);
    return;
  }
  for (const name_block* block = &first_block; block != nullptr; block = block->next) {
    for (int k = 0; k < block->used; ++k) {
      if (block->names[k][0] != '\0') ::unlink(block->names[k]);
    }
  }
  const ssize_t ignored = ::write(STDERR_FILENO, message, std::strlen(message));
  (void)ignored;
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// The signals that end a run early: the interrupt and quit keys, kill's
// default, a closed terminal, and a closed reader of standard output (a run
// piped into head, say).
constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

void add_cleanup_signals(sigset_t& set) {
  for (const int signal_number : cleanup_signals) sigaddset(&set, signal_number);
}

class signals_blocked {
 public:
  signals_blocked() {
    sigset_t set;
    sigemptyset(&set);
    add_cleanup_signals(set);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~signals_blocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

}  // namespace

void install_interrupt_cleanup(const char* tool_name) {
  if (installed) return;
  installed = true;
  main_thread = ::pthread_self();
  main_thread_id = ::syscall(SYS_gettid);
  std::snprintf(message, sizeof message, "\n%s: interrupted; temporary files removed\n", tool_name);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  add_cleanup_signals(action.sa_mask);
  for (const int signal_number : cleanup_signals) sigaction(signal_number, &action, nullptr);
  // A file that outgrows the file size limit (ulimit -f) fails its write
  // with EFBIG, which names the file like any other failed write, instead
  // of killing the program in the middle of a pass.
  ::signal(SIGXFSZ, SIG_IGN);
}

void register_temporary_file(const char* name) {
  signals_blocked guard;
  // A slot freed by remove_temporary_file first, else a new one.
  for (name_block* block = &first_block; block != nullptr; block = block->next) {
    for (int k = 0; k < block->used; ++k) {
      if (block->names[k][0] == '\0') {
        std::snprintf(block->names[k], longest_name, "%s", name);
        return;
      }
    }
  }
  if (last_block->used == names_per_block) {
    name_block* fresh = new name_block;
    last_block->next = fresh;
    last_block = fresh;
  }
  std::snprintf(last_block->names[last_block->used], longest_name, "%s", name);
  ++last_block->used;
}

void remove_temporary_file(const char* name) {
  signals_blocked guard;
  ::unlink(name);
  for (name_block* block = &first_block; block != nullptr; block = block->next) {
    for (int k = 0; k < block->used; ++k) {
      if (std::strcmp(block->names[k], name) == 0) block->names[k][0] = '\0';
    }
  }
}

}  // namespace spectral::runs
