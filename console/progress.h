// A progress indicator for the long passes: percentage and time left on
// standard error, only when standard error is a terminal, so that standard
// output and redirected logs carry nothing but the programs' own texts.
#ifndef SPECTRAL_CONSOLE_PROGRESS_H
#define SPECTRAL_CONSOLE_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <string>

#include "progress_board.h"

namespace spectral::console {

class progress_meter {
 public:
  // total 0: unknown, so only the count done is shown.
  progress_meter(std::string label, std::uint64_t total);
  // A pass of a run with a board: the pass told to `board`, which draws
  // it; nothing is shown without one (null).  Not owned.
  progress_meter(progress_board* board, const std::string& label, std::uint64_t total);
  ~progress_meter();
  // Cheap to call often: it redraws at most a few times a second.
  void update(std::uint64_t done);
  void finish();

 private:
  void draw(std::uint64_t done);
  std::string label_;
  std::uint64_t total_;
  bool enabled_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
  progress_board* board_ = nullptr;
};

}  // namespace spectral::console

#endif
