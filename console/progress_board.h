// What a long run has done so far, shown on standard error by a reporter
// thread of its own: graphs read, parts finished, the pass under way, the
// rate and the time left where the total is known.
//
// The work only counts (relaxed atomic increments and stores, no lock, no
// clock), so a run pays nothing measurable for it; the reporter reads the
// counts a few times a second and writes the line.  Nothing is ever
// written to standard output.
//
//   terminal  one line redrawn in place ("\r", the rest of the line
//             erased), drawn at once and erased at the end
//   lines     a plain line every few seconds, for a log, prefixed with the
//             program's name, and a last line with the totals
#ifndef SPECTRAL_CONSOLE_PROGRESS_BOARD_H
#define SPECTRAL_CONSOLE_PROGRESS_BOARD_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace spectral::console {

enum class progress_mode { terminal, lines };

class progress_board {
 public:
  // Starts the reporter; `every` is how often it redraws (terminal) or
  // writes a line (lines).
  progress_board(progress_mode mode, std::string program, std::chrono::milliseconds every);
  // Stops the reporter: the line erased (terminal) or the last line
  // written.  Before anything else is written to standard error; again,
  // it does nothing.
  void stop();
  ~progress_board() { stop(); }
  progress_board(const progress_board&) = delete;
  progress_board& operator=(const progress_board&) = delete;

  // From any thread.
  void graph_read() { graphs_.fetch_add(1, std::memory_order_relaxed); }
  void graphs_read(std::uint64_t count) { graphs_.fetch_add(count, std::memory_order_relaxed); }
  void set_graphs_total(std::uint64_t total) { graphs_total_.store(total, std::memory_order_relaxed); }
  void part_done() { parts_.fetch_add(1, std::memory_order_relaxed); }
  void set_parts_total(std::uint64_t total) { parts_total_.store(total, std::memory_order_relaxed); }

  // The pass under way (one at a time, from the thread that runs it):
  // its name and its number of steps (0: not known), then the steps done.
  // On a terminal a pass of a name not shown before is drawn as it
  // begins, so that every kind of pass is seen however short it is (a
  // run of many parts begins the same few kinds over and over: each is
  // drawn at once only the first time).
  void begin_pass(const std::string& label, std::uint64_t total);
  void pass_done(std::uint64_t done) { pass_done_.store(done, std::memory_order_relaxed); }
  void end_pass();

  // The line as the reporter writes it now (without "\r" or a prefix).
  std::string line();

 private:
  void report();
  void draw(bool last);

  progress_mode mode_;
  std::string program_;
  std::chrono::milliseconds every_;
  std::chrono::steady_clock::time_point start_;
  std::atomic<std::uint64_t> graphs_{0};
  std::atomic<std::uint64_t> graphs_total_{0};
  std::atomic<std::uint64_t> parts_{0};
  std::atomic<std::uint64_t> parts_total_{0};
  std::atomic<std::uint64_t> pass_done_{0};
  std::atomic<std::uint64_t> pass_total_{0};
  mutable std::mutex mutex_;  // guards pass_label_, pass_start_, stopping_, passes_shown_
  std::string pass_label_;
  std::set<std::string> passes_shown_;
  // Held while the line is written, by the reporter or by begin_pass
  // (taken before mutex_); erased_: the last line is written, and no
  // other may follow it.
  std::mutex drawing_;
  bool erased_ = false;
  std::chrono::steady_clock::time_point pass_start_;
  bool stopping_ = false;
  // The reporter's own: the graphs it last saw, and when it saw them grow,
  // so that the rate is the reading's, not one that falls once it ends.
  std::uint64_t graphs_seen_ = 0;
  double graphs_last_grew_ = 0;
  std::condition_variable wake_;
  std::thread reporter_;
};

}  // namespace spectral::console

#endif
