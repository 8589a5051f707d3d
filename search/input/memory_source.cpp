/*
 * Hands out the stored graphs in order; the count taken, once incremented, is both number and
 * line.
 */
#include "input/memory_source.h"

namespace spectral::search {

bool memory_source::next(input_graph& out) {
  if (taken_ == graphs_.size()) return false;
  out.g = graphs_[taken_++];
  out.number = static_cast<std::int64_t>(taken_);
  out.line = static_cast<long long>(taken_);
  return true;
}

}  // namespace spectral::search
