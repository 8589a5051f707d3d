#include "input/memory_source.h"

namespace spectral::search {

bool memory_source::next(input_graph& out) {
  while (taken_ < graphs_.size()) {
    const graph& g = graphs_[taken_++];
    if (g.order == 0) {
      ++empty_graphs_;
      continue;
    }
    out.number = static_cast<std::int64_t>(taken_);
    out.line = static_cast<long long>(taken_);
    out.g = g;
    return true;
  }
  return false;
}

}  // namespace spectral::search
