// Graphs handed over in memory (the Python module's lists of graphs), read
// as a graph6 file holding them one to a line would be.
#ifndef SPECTRAL_SEARCH_INPUT_MEMORY_SOURCE_H
#define SPECTRAL_SEARCH_INPUT_MEMORY_SOURCE_H

#include <utility>
#include <vector>

#include "input/graph_source.h"

namespace spectral::search {

// Graph k (from 1, in the order given) is numbered k and said to start on
// line k.
class memory_source : public graph_source {
 public:
  explicit memory_source(std::vector<graph> graphs) : graphs_(std::move(graphs)) {}
  bool next(input_graph& out) override;

 private:
  std::vector<graph> graphs_;
  std::size_t taken_ = 0;
};

}  // namespace spectral::search

#endif
