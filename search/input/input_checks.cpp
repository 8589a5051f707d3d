/*
 * Gathers oddities of the input as graph_input reads it, and words them as warnings on request.
 * Each kind keeps its first case and a count, so the output stays short however many cases occur:
 * one line for the first, and a total from the second on.
 */
#include "input/input_checks.h"

#include <utility>

namespace spectral::search {

void input_checks::note_empty(const input_graph& g) {
  if (empty_.count++ == 0) {
    empty_.number = g.number;
    empty_.line = g.line;
  }
}

void input_checks::note_copy(const graph_copy& copy) {
  if (copies_++ == 0) first_copy_ = copy;
}

// The order is a shift count into a 64-bit mask, so it must be below 64.
void input_checks::note(const input_graph& g) {
  orders_ |= std::uint64_t{1} << g.g.order;
  if (!numbers_may_repeat_) return;
  const auto [at, fresh] = first_line_.emplace(g.number, g.line);
  if (fresh) return;
  if (repeated_.count == 0) repeated_ = {0, g.number, g.line, at->second};
  ++repeated_.count;
}

std::string orders_text(std::uint64_t orders) {
  std::vector<int> seen;
  for (int n = 0; n < 64; ++n) {
    if ((orders >> n & 1U) != 0) seen.push_back(n);
  }
  std::string text;
  for (std::size_t k = 0; k < seen.size(); ++k) {
    // With three orders, k = 1 puts a comma and k = 2, the last, puts "and".
    if (k > 0) text += k + 1 == seen.size() ? " and " : ", ";
    text += std::to_string(seen[k]);
  }
  return text;
}

std::vector<std::string> input_checks::copy_warnings() const {
  std::vector<std::string> said;
  if (copies_ > 0) {
    const std::string first = std::to_string(first_copy_.first);
    said.push_back(input_ + ", line " + std::to_string(first_copy_.line) + ": warning: graph " +
                   std::to_string(first_copy_.number) + " is isomorphic to graph " + first +
                   ", a copy of it; left out (the answers name graph " + first + " once)");
  }
  if (copies_ > 1) {
    said.push_back("warning: " + input_ + ": " + std::to_string(copies_) +
                   " isomorphic copies of earlier graphs left out in all");
  }
  return said;
}

std::vector<std::string> input_checks::warnings(bool distances) const {
  std::vector<std::string> said;
  if (empty_.count > 0) {
    said.push_back(input_ + ", line " + std::to_string(empty_.line) + ": warning: graph " +
                   std::to_string(empty_.number) +
                   " has order 0, which has no spectrum; left out (the graphs after it keep their numbers)");
  }
  if (empty_.count > 1) {
    said.push_back("warning: " + input_ + ": " + std::to_string(empty_.count) + " graphs of order 0 left out in all");
  }
  for (std::string& line : copy_warnings()) said.push_back(std::move(line));
  if (repeated_.count > 0) {
    const std::string number = std::to_string(repeated_.number);
    said.push_back(input_ + ", line " + std::to_string(repeated_.line) + ": warning: graph " + number +
                   ": graph number " + number + " was seen before, at line " + std::to_string(repeated_.earlier_line) +
                   " (the answers name both graph " + number + ")");
  }
  if (repeated_.count > 1) {
    said.push_back("warning: " + input_ + ": " + std::to_string(repeated_.count) +
                   " headers in all carry a graph number seen before");
  }
  // Clearing the lowest set bit leaves something only if two or more orders were seen: orders 5
  // and 7 give 160 & 159 = 128, order 5 alone gives 32 & 31 = 0.
  if (distances && (orders_ & (orders_ - 1)) != 0) {
    said.push_back("warning: the input holds graphs on " + orders_text(orders_) +
                   " vertices; distances pad the shorter spectra with zeros");
  }
  return said;
}

}  // namespace spectral::search
