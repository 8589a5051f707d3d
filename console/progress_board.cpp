#include "progress_board.h"

#include <cstdio>

namespace spectral::console {

namespace {

// The thousands grouped: 12,005,168.
std::string grouped(std::uint64_t count) {
  std::string text = std::to_string(count);
  for (int at = static_cast<int>(text.size()) - 3; at > 0; at -= 3) text.insert(static_cast<std::size_t>(at), ",");
  return text;
}

std::string duration(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char text[48];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%ld h %02ld min", s / 3600, s / 60 % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld min %02ld s", s / 60, s % 60);
  }
  return text;
}

std::string percent(std::uint64_t done, std::uint64_t total) {
  return std::to_string(static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total))) + "%";
}

// What remains of a share `fraction` done in `elapsed` seconds, at the
// same rate; empty until there is something to go by.
std::string time_left(double fraction, double elapsed) {
  if (!(fraction > 0.01) || fraction >= 1) return "";
  return ", about " + duration(elapsed / fraction - elapsed) + " left";
}

}  // namespace

progress_board::progress_board(progress_mode mode, std::string program, std::chrono::milliseconds every)
    : mode_(mode), program_(std::move(program)), every_(every), start_(std::chrono::steady_clock::now()) {
  reporter_ = std::thread([this] { report(); });
}

void progress_board::stop() {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (reporter_.joinable()) reporter_.join();
}

void progress_board::begin_pass(const std::string& label, std::uint64_t total) {
  bool first_of_its_name = false;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    pass_label_ = label;
    pass_start_ = std::chrono::steady_clock::now();
    pass_done_.store(0, std::memory_order_relaxed);
    pass_total_.store(total, std::memory_order_relaxed);
    first_of_its_name = mode_ == progress_mode::terminal && !stopping_ && passes_shown_.insert(label).second;
  }
  if (first_of_its_name) draw(false);
}

void progress_board::end_pass() {
  const std::lock_guard<std::mutex> hold(mutex_);
  pass_label_.clear();
}

// "graphs read 1,234 of 12,346 (9%), 5,678 a second; parts 3 of 8; histogram
// 40%, about 1 min 10 s left; 0 min 12 s so far".  The time left is the
// pass's where it has a total, else the whole input's (graphs or parts).
std::string progress_board::line() {
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const std::uint64_t graphs = graphs_.load(std::memory_order_relaxed);
  const std::uint64_t graphs_total = graphs_total_.load(std::memory_order_relaxed);
  const std::uint64_t parts = parts_.load(std::memory_order_relaxed);
  const std::uint64_t parts_total = parts_total_.load(std::memory_order_relaxed);
  std::string text = "graphs read " + grouped(graphs);
  std::string left;
  if (graphs_total > 0) {
    text += " of " + grouped(graphs_total) + " (" + percent(graphs, graphs_total) + ")";
    left = time_left(static_cast<double>(graphs) / static_cast<double>(graphs_total), elapsed);
  }
  if (graphs != graphs_seen_) {
    graphs_seen_ = graphs;
    graphs_last_grew_ = elapsed;
  }
  if (graphs_last_grew_ > 0.5) {
    text += ", " + grouped(static_cast<std::uint64_t>(static_cast<double>(graphs) / graphs_last_grew_)) + " a second";
  }
  if (parts_total > 0 || parts > 0) {
    text += "; parts done " + grouped(parts);
    if (parts_total > 0) {
      text += " of " + grouped(parts_total);
      if (left.empty()) left = time_left(static_cast<double>(parts) / static_cast<double>(parts_total), elapsed);
    }
  }
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (!pass_label_.empty()) {
      const std::uint64_t done = pass_done_.load(std::memory_order_relaxed);
      const std::uint64_t total = pass_total_.load(std::memory_order_relaxed);
      text += "; " + pass_label_ + " " + (total > 0 ? percent(done, total) : grouped(done));
      if (total > 0) {
        const double in_pass = std::chrono::duration<double>(now - pass_start_).count();
        left = time_left(static_cast<double>(done) / static_cast<double>(total), in_pass);
      }
    }
  }
  return text + left + "; " + duration(elapsed) + " so far";
}

void progress_board::draw(bool last) {
  const std::lock_guard<std::mutex> hold(drawing_);
  if (erased_) return;
  erased_ = last;
  if (mode_ == progress_mode::terminal) {
    std::fputs(last ? "\r\033[K" : ("\r" + line() + "\033[K").c_str(), stderr);
  } else {
    std::fprintf(stderr, "%s: %s%s\n", program_.c_str(), last ? "done: " : "", line().c_str());
  }
  std::fflush(stderr);
}

// On a terminal drawn at once (so that the line is there however short the
// run), in a log first after `every_`; then every `every_` until stopped,
// then for the last time.
void progress_board::report() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (bool now = mode_ == progress_mode::terminal;; now = true) {
    if (now) {
      hold.unlock();
      draw(false);
      hold.lock();
    }
    if (wake_.wait_for(hold, every_, [this] { return stopping_; })) break;
  }
  hold.unlock();
  draw(true);
}

}  // namespace spectral::console
