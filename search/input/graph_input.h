// The graphs a run reads, one at a time: graph6 lines from standard input
// or a file, the entries of a catalogue file, or any other graph source
// (nauty-geng, graphs in memory).
#ifndef SPECTRAL_SEARCH_INPUT_GRAPH_INPUT_H
#define SPECTRAL_SEARCH_INPUT_GRAPH_INPUT_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/graph_source.h"
#include "input/input_checks.h"
#include "progress_board.h"

namespace spectral::search {

enum class input_format { graph6, catalogue };

// Every failure is a spectral::error of kind input naming the input: for
// a file that cannot be opened "cannot open "FILE": reason", for a read
// that fails "reading FILE failed" (": it is a directory, ..." for one), and for text
// that is not a graph the source's message with the line and the graph as
// fields.  Graphs of order 0 are left out (they keep their number).
class graph_input {
 public:
  // file_name "-" is standard input.
  graph_input(const std::string& file_name, input_format format);
  explicit graph_input(std::unique_ptr<graph_source> source);

  // The next graph; false at the end of the input.
  bool next(input_graph& out);
  // Up to `most` graphs into batch (cleared first); false when none was left.
  bool next_batch(std::vector<input_graph>& batch, std::size_t most);
  // Graphs of order 0 met and left out.
  long long empty_graphs() const { return checks_.empty_graphs(); }
  // What the graphs read so far hold that the answers do not show.
  const input_checks& checks() const { return checks_; }

  // From now on, graphs that are not connected are left out (they keep
  // their number); each is handed to `left_out` first, when it is set.
  void leave_out_disconnected(std::function<void(const input_graph&)> left_out);
  // The graphs left out so.
  long long disconnected_graphs() const { return disconnected_; }

  // From now on every graph read (left out or not) is counted on `board`,
  // and the passes over what was read are shown there (null: none).  Not
  // owned.
  void count_into(spectral::console::progress_board* board) { progress_ = board; }
  spectral::console::progress_board* progress() const { return progress_; }

 private:
  bool next_of_source(input_graph& out);

  std::unique_ptr<graph_source> source_;
  input_checks checks_;
  bool connected_only_ = false;
  std::function<void(const input_graph&)> left_out_;
  long long disconnected_ = 0;
  spectral::console::progress_board* progress_ = nullptr;
};

// The graph6 form of g, for --names graph6.
std::string graph6_name(const graph& g);

}  // namespace spectral::search

#endif
