/*
 * Shows how far a pass has come, either by drawing its own line on standard error or by passing
 * the counts to a board that draws them. The constructor settles which, and the update and finish
 * calls follow that choice.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace spectral::console {

progress_meter::progress_meter(std::string label, std::uint64_t total)
    : label_(std::move(label)), total_(total), enabled_(::isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()), last_draw_(start_) {}

// With enabled_ false, a null board makes every update and finish do nothing.
progress_meter::progress_meter(progress_board* board, const std::string& label, std::uint64_t total)
    : label_(label), total_(total), enabled_(false), start_(std::chrono::steady_clock::now()), last_draw_(start_),
      board_(board) {
  if (board_ != nullptr) board_->begin_pass(label, total);
}

progress_meter::~progress_meter() { finish(); }

void progress_meter::update(std::uint64_t done) {
  if (board_ != nullptr) {
    board_->pass_done(done);
    return;
  }
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // last_draw_ begins at the start time, so a pass shorter than 250 ms draws nothing and leaves
  // nothing to erase.
  if (now - last_draw_ < std::chrono::milliseconds(250)) return;
  last_draw_ = now;
  draw(done);
}

void progress_meter::draw(std::uint64_t done) {
  if (total_ == 0) {  // an unknown total (a pipe being read): the count alone
    std::fprintf(stderr, "\r%s %llu   ", label_.c_str(), static_cast<unsigned long long>(done));
    std::fflush(stderr);
    drawn_ = true;
    return;
  }
  const double fraction = total_ == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total_);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  char left[48] = "";
  if (fraction > 0.01) {
    // Assumes a steady rate: 30 s for a quarter of the work gives 30 / 0.25 - 30 = 90 s left.
    const long seconds = static_cast<long>(elapsed / fraction - elapsed + 0.5);
    std::snprintf(left, sizeof left, ", about %ld min %02ld s left", seconds / 60, seconds % 60);
  }
  std::fprintf(stderr, "\r%s %3d%%%s   ", label_.c_str(), static_cast<int>(fraction * 100.0), left);
  std::fflush(stderr);
  drawn_ = true;
}

void progress_meter::finish() {
  if (board_ != nullptr) {
    board_->end_pass();
    // Cleared so that the destructor, which calls finish again, does not end a pass begun since by
    // another meter.
    board_ = nullptr;
    return;
  }
  if (!enabled_ || !drawn_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace spectral::console
