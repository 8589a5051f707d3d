// A graph of the search's input, where it stands in the input, and the
// sources graphs come from: a graph6 or catalogue text, nauty-geng, or
// graphs handed over in memory.
#ifndef SPECTRAL_SEARCH_INPUT_GRAPH_SOURCE_H
#define SPECTRAL_SEARCH_INPUT_GRAPH_SOURCE_H

#include <cstdint>
#include <string>

#include "arithmetic/graph.h"
#include "error.h"

namespace spectral::search {

struct input_graph {
  std::int64_t number = 0;  // its place in a graph6 input, its header's number in a catalogue
  long long line = 0;       // the input line it starts on
  graph g;
};

// Graphs one at a time, in input order.
class graph_source {
 public:
  virtual ~graph_source() = default;
  // The next graph; false at the end.  Throws spectral::error: of kind
  // input, naming the input, its line and the graph, for text that is not
  // a graph; of kind file for a read that failed.
  // Graphs of order 0 are given like any other (graph_input leaves them
  // out).
  virtual bool next(input_graph& out) = 0;
  // Whether two graphs may carry the same number (a catalogue's headers);
  // a source that numbers its graphs in turn says no.
  virtual bool numbers_may_repeat() const { return false; }
  // Whether two graphs may be isomorphic copies of one graph (a file, or
  // graphs handed over); a generator of one graph per isomorphism class,
  // as nauty-geng is, says no and is not checked for them.
  virtual bool may_hold_copies() const { return true; }
};

// A failure computing something of one graph (its spectrum, its
// polynomial): "graph N (line L): why", or "graph N: why" for line 0, with
// N and L as the error's fields.
error graph_failure(std::int64_t number, long long line, const std::string& why);

}  // namespace spectral::search

#endif
