// graph6 text as graphs: one graph a line, numbered from 1 in input order.
#ifndef SPECTRAL_SEARCH_INPUT_GRAPH6_SOURCE_H
#define SPECTRAL_SEARCH_INPUT_GRAPH6_SOURCE_H

#include <memory>

#include "file_io.h"
#include "input/graph_source.h"

namespace spectral::search {

// Blank lines (and a line holding only the header ">>graph6<<") are no
// graphs and take no number; a graph of order 0 takes its number and is
// left out.  A line that is not graph6 is refused as
// "INPUT, line L: graph N: why".
class graph6_source : public graph_source {
 public:
  explicit graph6_source(std::unique_ptr<files::line_input> lines);
  bool next(input_graph& out) override;
  long long empty_graphs() const override { return empty_graphs_; }

 private:
  std::unique_ptr<files::line_input> lines_;
  std::int64_t count_ = 0;
  long long empty_graphs_ = 0;
};

}  // namespace spectral::search

#endif
