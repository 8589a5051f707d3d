// graph6 text as graphs: one graph a line, numbered from 1 in input order.
#ifndef SPECTRAL_SEARCH_INPUT_GRAPH6_SOURCE_H
#define SPECTRAL_SEARCH_INPUT_GRAPH6_SOURCE_H

#include <memory>

#include "file_io.h"
#include "input/graph_source.h"

namespace spectral::search {

// Blank lines (and a line holding only the header ">>graph6<<") are no
// graphs and take no number; a graph of order 0 takes its number.  A line
// that is not graph6 is refused as "INPUT, line L: graph N: why", and so
// is one with no line end within the longest graph6 line: `lines` are to
// be read with graph6::max_text_line_length as their longest (a longer
// line is refused all the same, only after reading it whole).
class graph6_source : public graph_source {
 public:
  explicit graph6_source(std::unique_ptr<files::line_input> lines);
  bool next(input_graph& out) override;

 private:
  std::unique_ptr<files::line_input> lines_;
  std::int64_t count_ = 0;
};

}  // namespace spectral::search

#endif
