#include "interrupt_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "error.h"

namespace spectral::files {

namespace {

constexpr int names_per_block = 64;
constexpr int longest_name = PATH_MAX;

// The names of the registered files and directories, in blocks chained on
// as they fill up, so that a sort of any number of chunks is cleaned up.
// Only the thread that installed the handlers changes them, and only with
// the signals blocked; the handler reads them on that same thread (see
// on_interrupt), so it never meets a half-made entry.
struct name_block {
  char names[names_per_block][longest_name];
  bool directory[names_per_block];
  int used = 0;
  name_block* next = nullptr;
};
name_block first_block;
name_block* last_block = &first_block;

char message[256] = "interrupted; temporary files removed\n";
bool installed = false;
pthread_t main_thread;
long main_thread_id = 0;

// Every file of a private directory, then the directory, with system calls
// alone (a signal handler may not use opendir's allocations).  Removing
// entries while reading the directory may hide some from the read, so it is
// read again until a read finds nothing left to remove.
void empty_and_remove_directory(const char* dir) {
  const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    for (bool removed = true; removed;) {
      removed = false;
      ::lseek(fd, 0, SEEK_SET);
      alignas(dirent64) char entries[4096];
      for (ssize_t got; (got = ::getdents64(fd, entries, sizeof entries)) > 0;) {
        for (ssize_t at = 0; at < got;) {
          const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
          at += entry->d_reclen;
          if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
          if (::unlinkat(fd, entry->d_name, 0) == 0) removed = true;
        }
      }
    }
    ::close(fd);
  }
  ::rmdir(dir);
}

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
      if (block->names[k][0] == '\0') continue;
      if (block->directory[k]) {
        empty_and_remove_directory(block->names[k]);
      } else {
        ::unlink(block->names[k]);
      }
    }
  }
  const ssize_t ignored = ::write(STDERR_FILENO, message, std::strlen(message));
  (void)ignored;
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// The signals that end a run early: the interrupt and quit keys, kill's
// default (and what mpirun sends its ranks), a closed terminal, and a closed
// reader of standard output (a run piped into head, say).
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

void store_name(name_block& block, int slot, const char* name, bool directory) {
  std::memcpy(block.names[slot], name, std::strlen(name) + 1);
  block.directory[slot] = directory;
}

void register_name(const char* name, bool directory) {
  if (std::strlen(name) >= static_cast<std::size_t>(longest_name)) {
    throw error::with_message(error_kind::file, name, std::string("the name \"") + name + "\" is too long", ENAMETOOLONG);
  }
  signals_blocked guard;
  // A slot freed before first, else a new one.
  for (name_block* block = &first_block; block != nullptr; block = block->next) {
    for (int k = 0; k < block->used; ++k) {
      if (block->names[k][0] == '\0') return store_name(*block, k, name, directory);
    }
  }
  if (last_block->used == names_per_block) {
    name_block* fresh = new name_block;
    last_block->next = fresh;
    last_block = fresh;
  }
  store_name(*last_block, last_block->used, name, directory);
  ++last_block->used;
}

// Clears the entry of the name; with `remove`, removes the file first.
void forget_name(const char* name, bool remove) {
  signals_blocked guard;
  if (remove) ::unlink(name);
  for (name_block* block = &first_block; block != nullptr; block = block->next) {
    for (int k = 0; k < block->used; ++k) {
      if (std::strcmp(block->names[k], name) == 0) block->names[k][0] = '\0';
    }
  }
}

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

void register_temporary_file(const char* name) { register_name(name, false); }
void remove_temporary_file(const char* name) { forget_name(name, true); }
void forget_temporary_file(const char* name) { forget_name(name, false); }
void register_temporary_directory(const char* name) { register_name(name, true); }
void forget_temporary_directory(const char* name) { forget_name(name, false); }

}  // namespace spectral::files
