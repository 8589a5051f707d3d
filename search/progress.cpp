/*
 * Counts finished units from several threads and redraws one line on standard error. An atomic
 * counter takes the units even when nothing is drawn; the mutex guards the drawing state, and the
 * destructor clears the line through finish.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace spectral_search {

progress::progress(std::string label, std::uint64_t total, bool enabled)
    : label_(std::move(label)), total_(total), enabled_(enabled), start_(std::chrono::steady_clock::now()),
      last_(start_) {}

progress::~progress() { finish(); }

bool progress::stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

void progress::advance(std::uint64_t done) {
  const std::uint64_t now_done = done_ += done;
  if (!enabled_) return;
  // A thread that finds another one drawing returns at once, so reporting does not hold up the
  // work.
  std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(250)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  if (total_ > 0 && now_done > 0) {
    // 25 of 100 units after 10 s leave 10 * 75 / 25 = 30 s. The clamp keeps the unsigned
    // subtraction from wrapping once the count passes the total.
    const double left = seconds * static_cast<double>(total_ - (now_done < total_ ? now_done : total_)) /
                        static_cast<double>(now_done);
    std::fprintf(stderr, "\r%s: %5.1f%%, about %.0f s left   ", label_.c_str(),
                 100.0 * static_cast<double>(now_done) / static_cast<double>(total_), left);
  } else {
    std::fprintf(stderr, "\r%s: %llu   ", label_.c_str(), static_cast<unsigned long long>(now_done));
  }
  drawn_ = true;
}

void progress::finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (drawn_) std::fprintf(stderr, "\r%*s\r", static_cast<int>(label_.size()) + 40, "");
  drawn_ = false;
}

}  // namespace spectral_search
