/*
 * Deletes the registered temporary files when SIGINT, SIGTERM or SIGHUP ends the program. Names
 * are copied into a fixed table that registerTemporaryFile fills and removeTemporaryFile empties,
 * each with the three signals blocked so that on_interrupt does not break into a change on that
 * thread.
 */
#include "interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int most_files = 256;
constexpr int longest_name = 128;

// Written only with the signals blocked; read by the handler.
char registered[most_files][longest_name];
// Counts the slots ever used, freed ones included; an empty name marks a slot that can be filled
// again.
volatile sig_atomic_t registered_count = 0;
char message[256] = "interrupted; temporary files removed\n";
bool installed = false;

// The signal raised again stays pending while the handler's mask holds it, then ends the process
// under the default action, so the parent sees a death by signal.
void on_interrupt(int signal_number) {
  for (int k = 0; k < registered_count; ++k) {
    if (registered[k][0] != '\0') ::unlink(registered[k]);
  }
  const ssize_t ignored = ::write(STDERR_FILENO, message, std::strlen(message));
  (void)ignored;
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

class signals_blocked {
 public:
  signals_blocked() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  // Puts back the earlier mask instead of unblocking, so a signal the caller had blocked stays
  // blocked.
  ~signals_blocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

}  // namespace

void installInterruptCleanup(const char* tool_name) {
  if (installed) return;
  installed = true;
  // Built before the handler is installed, as snprintf is not async-signal-safe.
  std::snprintf(message, sizeof message, "\n%s: interrupted; temporary files removed\n", tool_name);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

void registerTemporaryFile(const char* name) {
  signals_blocked guard;
  for (int k = 0; k < registered_count; ++k) {
    if (registered[k][0] == '\0') {
      std::snprintf(registered[k], longest_name, "%s", name);
      return;
    }
  }
  if (registered_count < most_files) {
    std::snprintf(registered[registered_count], longest_name, "%s", name);
    registered_count = registered_count + 1;
  }
}

void removeTemporaryFile(const char* name) {
  signals_blocked guard;
  ::unlink(name);
  for (int k = 0; k < registered_count; ++k) {
    if (std::strcmp(registered[k], name) == 0) registered[k][0] = '\0';
  }
}
