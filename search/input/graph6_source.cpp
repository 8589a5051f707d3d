#include "input/graph6_source.h"

#include <utility>

namespace spectral::search {

graph6_source::graph6_source(std::unique_ptr<files::line_input> lines) : lines_(std::move(lines)) {}

bool graph6_source::next(input_graph& out) {
  files::line_input& in = *lines_;
  while (in.next()) {
    const std::int64_t number = count_ + 1;
    const auto refuse = [&](const std::string& why) {
      const std::string where = in.name() + ", line " + std::to_string(in.line_number());
      throw error::in_input(in.name(), where + ": graph " + std::to_string(number) + ": " + why, in.line_number(),
                            number);
    };
    if (in.length() > graph6::max_text_line_length) {
      refuse("no line end within " + std::to_string(graph6::max_text_line_length) +
             " characters, the longest a graph6 line of order up to " + std::to_string(graph6::max_order) +
             " can be");
    }
    const graph6::decode_result result = graph6::decode_line(in.text(), out.g, in.length());
    if (result.status == graph6::decode_status::blank) continue;
    if (result.status != graph6::decode_status::graph) refuse(result.message);
    count_ = number;
    out.number = number;
    out.line = in.line_number();
    return true;
  }
  return false;
}

}  // namespace spectral::search
