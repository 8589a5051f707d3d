#include "input/graph6_source.h"

#include <utility>

namespace spectral::search {

graph6_source::graph6_source(std::unique_ptr<files::line_input> lines) : lines_(std::move(lines)) {}

bool graph6_source::next(input_graph& out) {
  files::line_input& in = *lines_;
  while (in.next()) {
    const graph6::decode_result result = graph6::decode_line(in.text(), out.g, in.length());
    if (result.status == graph6::decode_status::blank) continue;
    const std::int64_t number = count_ + 1;
    if (result.status != graph6::decode_status::graph) {
      const std::string where = in.name() + ", line " + std::to_string(in.line_number());
      throw error::in_input(in.name(), where + ": graph " + std::to_string(number) + ": " + result.message,
                            in.line_number(), number);
    }
    count_ = number;
    if (out.g.order == 0) {
      ++empty_graphs_;
      continue;
    }
    out.number = number;
    out.line = in.line_number();
    return true;
  }
  return false;
}

}  // namespace spectral::search
