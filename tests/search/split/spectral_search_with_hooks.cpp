// spectral_search with the hooks its tests of resumption and of the
// hand-out of parts need, read from the environment; built for the tests
// only, never installed:
//   SPECTRAL_SEARCH_KILL_AFTER_PARTS=N  a rank kills itself (SIGKILL) once it
//                                       has recorded N parts in the checkpoint
//   SPECTRAL_SEARCH_KILL_RANK=R         only rank R does (default every rank)
//   SPECTRAL_SEARCH_HOLD_RANK=R         rank R, before the first part it is
//   SPECTRAL_SEARCH_HOLD_FIFO=PATH      handed, reads the named pipe PATH to
//                                       its end, so that a test decides when
//                                       it goes on
//   SPECTRAL_SEARCH_HOLD_AFTER_PARTS=N  ... not before its first part but once
//                                       it holds N parts in its spill buckets
//                                       (a run without --checkpoint), where a
//                                       test may interrupt it while it spills
//   SPECTRAL_SEARCH_HOLD_BEFORE_MERGE=1 ... not before its first part but once
//                                       it has written a below listing's runs,
//                                       before it merges them
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "error.h"
#include "program/run.h"

namespace {

using spectral::search::part_observer;

class hooks_from_environment : public part_observer {
 public:
  hooks_from_environment() {
    if (const char* n = std::getenv("SPECTRAL_SEARCH_KILL_AFTER_PARTS")) kill_after_parts_ = std::atoi(n);
    if (const char* rank = std::getenv("SPECTRAL_SEARCH_KILL_RANK")) kill_rank_ = std::atoi(rank);
    if (const char* rank = std::getenv("SPECTRAL_SEARCH_HOLD_RANK")) hold_rank_ = std::atoi(rank);
    if (const char* fifo = std::getenv("SPECTRAL_SEARCH_HOLD_FIFO")) hold_fifo_ = fifo;
    if (const char* n = std::getenv("SPECTRAL_SEARCH_HOLD_AFTER_PARTS")) hold_after_parts_ = std::atoi(n);
    if (const char* on = std::getenv("SPECTRAL_SEARCH_HOLD_BEFORE_MERGE")) hold_before_merge_ = std::atoi(on) != 0;
  }

  // Parts are handed out to whichever rank asks first, so on a loaded
  // machine the other ranks could take every part before the held rank
  // starts, and it would never be held.  The held rank therefore marks its
  // first part ("<fifo>.taken") and the others wait for that mark before
  // their first part: the held rank always holds a part.
  void before_first_part(int rank) override {
    if (hold_rank_ < 0 || hold_before_merge_) return;
    if (rank != hold_rank_) {
      wait_for_mark(hold_fifo_ + ".taken");
      return;
    }
    std::ofstream(hold_fifo_ + ".taken") << rank << '\n';
    if (hold_after_parts_ == 0) wait_for_writer(hold_fifo_);
  }

  void before_pairs_merged(int rank, std::uint64_t) override {
    if (rank == hold_rank_ && hold_before_merge_) wait_for_writer(hold_fifo_);
  }

  void after_part_held(int rank, int count) override {
    if (rank == hold_rank_ && count == hold_after_parts_) wait_for_writer(hold_fifo_);
  }

  void after_part_recorded(int rank, int count) override {
    const bool doomed = kill_rank_ < 0 || kill_rank_ == rank;
    if (count == kill_after_parts_ && doomed) std::raise(SIGKILL);
  }

 private:
  // Blocks until a writer has opened the named pipe and closed it again.
  static void wait_for_writer(const std::string& fifo) {
    std::ifstream gate(fifo);
    if (!gate) throw spectral::error::from_errno(fifo, "cannot open");
    std::string line;
    while (std::getline(gate, line)) {
    }
  }

  // Waits until the file exists, giving up after five minutes so that a
  // held rank that never comes fails the test rather than hangs it.
  static void wait_for_mark(const std::string& mark) {
    for (int tries = 0; tries < 30000 && !std::ifstream(mark); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  int kill_after_parts_ = 0;  // 0: never
  int kill_rank_ = -1;        // -1: every rank
  int hold_rank_ = -1;        // -1: none
  int hold_after_parts_ = 0;  // 0: hold before the first part
  bool hold_before_merge_ = false;
  std::string hold_fifo_;
};

}  // namespace

int main(int argc, char** argv) {
  hooks_from_environment hooks;
  return spectral::search::run(argc, argv, &hooks);
}
