// The graphs a run reads, one at a time: graph6 lines from standard input
// or a file, or the entries of a catalogue file (a header line whose graph
// number is the digits before its first comma, then the rows of an
// adjacency or Laplacian matrix).
#ifndef SPECTRAL_SEARCH_INPUT_GRAPH_INPUT_H
#define SPECTRAL_SEARCH_INPUT_GRAPH_INPUT_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "arithmetic/graph.h"

namespace spectral::search {

struct input_graph {
  std::int64_t number = 0;  // its place in a graph6 input, its header's number in a catalogue
  long long line = 0;       // the input line it starts on
  graph g;
};

// Input that cannot be read as graphs: the message names the input, the
// line and, where there is one, the graph.
class input_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class input_format { graph6, catalogue };

class graph_input {
 public:
  // file_name "-" is standard input.  Throws input_error when a file cannot
  // be opened.
  graph_input(const std::string& file_name, input_format format);
  // An open stream (a pipe, say), read but not closed; `name` is its name
  // in messages.
  graph_input(std::FILE* stream, std::string name, input_format format);
  ~graph_input();
  graph_input(const graph_input&) = delete;
  graph_input& operator=(const graph_input&) = delete;

  // The next graph; false at the end of the input.  Throws input_error.
  bool next(input_graph& out);
  // Up to `most` graphs into batch (cleared first); false when none was left.
  bool next_batch(std::vector<input_graph>& batch, std::size_t most);
  // Graphs of order 0 met and left out (they keep their number).
  long long empty_graphs() const { return empty_graphs_; }

 private:
  bool next_graph6(input_graph& out);
  bool next_catalogue(input_graph& out);
  [[noreturn]] void fail(long long line, const std::string& message) const;

  std::string name_;
  input_format format_;
  std::FILE* file_ = nullptr;
  bool owned_ = false;
  struct lines;
  std::unique_ptr<lines> lines_;
  std::int64_t count_ = 0;
  long long empty_graphs_ = 0;
};

// The graph6 form of g, for --names graph6.
std::string graph6_name(const graph& g);

}  // namespace spectral::search

#endif
