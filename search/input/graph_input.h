// The graphs a run reads, one at a time: graph6 lines from standard input
// or a file, the entries of a catalogue file, or any other graph source
// (nauty-geng, graphs in memory).
#ifndef SPECTRAL_SEARCH_INPUT_GRAPH_INPUT_H
#define SPECTRAL_SEARCH_INPUT_GRAPH_INPUT_H

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/graph_source.h"
#include "input/input_checks.h"
#include "input/isomorphic_copies.h"
#include "progress_board.h"

namespace spectral::search {

enum class input_format { graph6, catalogue };

// Every failure is a spectral::error of kind input naming the input: for
// a file that cannot be opened "cannot open "FILE": reason", for a read
// that fails "reading FILE failed" (": it is a directory, ..." for one), and for text
// that is not a graph the source's message with the line and the graph as
// fields.  Graphs of order 0 are left out (they keep their number), and so
// are isomorphic copies of an earlier graph (isomorphic_copies.h) unless
// the copies are kept: once, here, so that every command reads an input
// of distinct graphs.  A source of distinct graphs (nauty-geng) is not
// checked.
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

  // Isomorphic copies read as the graphs they are (a researcher's old
  // behaviour, a command that answers each graph); before the first graph
  // is read.
  void keep_copies() { copies_checked_ = false; }
  // The threads the canonical labellings are computed on, a batch of
  // graphs read ahead at a time (a failure met reading ahead is thrown once
  // the graphs before it are given); 1 by default.
  void use_threads(int threads) { threads_ = threads < 1 ? 1 : threads; }
  // The copies left out so far, each with the graph it copies.
  const isomorphic_copies& copies() const { return copies_; }
  // Their places, ascending: a graph's place is the count of the graphs
  // before it that are neither of order 0 nor left out as not connected.
  const std::vector<std::uint64_t>& copy_places() const { return copy_places_; }
  // The copies as an earlier reading of the same input with the same
  // settings found them (its copy_places()): the graphs at those places
  // are left out, and no graph is labelled; before the first graph is read.
  void leave_out_copies_at(std::vector<std::uint64_t> places);
  // The canonical graphs noted to find copies, and the batch read ahead,
  // let go once the input is read to its end (copies() and copy_places()
  // stay).
  void forget_noted_graphs();
  // From now on every graph read (left out or not) is counted on `board`,
  // and the passes over what was read are shown there (null: none).  Not
  // owned.
  void count_into(spectral::console::progress_board* board) { progress_ = board; }
  spectral::console::progress_board* progress() const { return progress_; }

 private:
  bool next_of_source(input_graph& out);
  // The next graph not of order 0 and not left out as not connected.
  bool next_kept(input_graph& out);
  // The next batch of such graphs and their canonical graphs; false at the
  // end (or throws what ended it).
  bool read_ahead();
  // Whether the graph at `place` is one of the copies decided before.
  bool decided_copy(std::uint64_t place);

  std::unique_ptr<graph_source> source_;
  input_checks checks_;
  bool connected_only_ = false;
  std::function<void(const input_graph&)> left_out_;
  long long disconnected_ = 0;
  bool copies_checked_;
  isomorphic_copies copies_;
  std::uint64_t place_ = 0;                  // the next graph's place
  std::vector<std::uint64_t> copy_places_;   // of the copies found
  std::vector<std::uint64_t> decided_;       // of the copies decided before
  std::size_t decided_at_ = 0;
  int threads_ = 1;
  std::vector<input_graph> ahead_;
  std::vector<graph> canonical_;
  std::size_t ahead_at_ = 0;
  std::exception_ptr ahead_failure_;  // what ended the reading ahead
  spectral::console::progress_board* progress_ = nullptr;
};

// The graph6 form of g, for --names graph6.
std::string graph6_name(const graph& g);

}  // namespace spectral::search

#endif
