// Progress of a long phase with the time left, on standard error, only when
// standard error is a terminal (a redirected run stays quiet there).
#ifndef SEARCH_PROGRESS_H
#define SEARCH_PROGRESS_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace spectral_search {

class progress {
 public:
  // total 0: unknown, only the count done is shown.
  progress(std::string label, std::uint64_t total, bool enabled);
  ~progress();
  progress(const progress&) = delete;
  progress& operator=(const progress&) = delete;

  // Adds done units; thread-safe, and redraws at most a few times a second.
  void advance(std::uint64_t done);
  // Clears the line.
  void finish();

  // Whether standard error is a terminal.
  static bool stderr_is_terminal();

 private:
  std::string label_;
  std::uint64_t total_;
  bool enabled_;
  bool drawn_ = false;
  std::atomic<std::uint64_t> done_{0};
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
  std::mutex mutex_;
};

}  // namespace spectral_search

#endif
