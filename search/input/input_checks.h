// What an input holds that a run's answers do not show, gathered while it
// is read, and the warnings that say it: graphs of order 0 (left out, as
// they have no spectrum), graphs of several orders (compared with the
// shorter spectra padded with zeros), isomorphic copies of earlier graphs
// (left out, isomorphic_copies.h), and catalogue graph numbers met more
// than once (the answers name both graphs alike).
#ifndef SPECTRAL_SEARCH_INPUT_INPUT_CHECKS_H
#define SPECTRAL_SEARCH_INPUT_INPUT_CHECKS_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "input/graph_source.h"
#include "input/isomorphic_copies.h"

namespace spectral::search {

class input_checks {
 public:
  // input names the input in the warnings; numbers are looked at for
  // repeats only when they may repeat (a catalogue's headers).
  input_checks(std::string input, bool numbers_may_repeat)
      : input_(std::move(input)), numbers_may_repeat_(numbers_may_repeat) {}

  void note_empty(const input_graph& g);
  void note_copy(const graph_copy& copy);
  void note(const input_graph& g);

  long long empty_graphs() const { return empty_.count; }
  long long copies() const { return copies_; }
  // Bit n is set when a graph of order n was read.
  std::uint64_t orders() const { return orders_; }
  // One line each, without the program's name; the orders are said only
  // for a command that measures distances.
  std::vector<std::string> warnings(bool distances) const;
  // Those of them about isomorphic copies left out.
  std::vector<std::string> copy_warnings() const;

 private:
  // The first graph met of a kind, and how many there were.
  struct first_of_kind {
    long long count = 0;
    std::int64_t number = 0;
    long long line = 0;
    long long earlier_line = 0;  // a repeated number's first line
  };
  std::string input_;
  bool numbers_may_repeat_;
  std::uint64_t orders_ = 0;
  first_of_kind empty_;
  graph_copy first_copy_;
  long long copies_ = 0;
  first_of_kind repeated_;
  std::unordered_map<std::int64_t, long long> first_line_;  // graph number -> its first header line
};

// "5 and 7", "5, 6 and 7": the orders of the bits set.
std::string orders_text(std::uint64_t orders);

}  // namespace spectral::search

#endif
