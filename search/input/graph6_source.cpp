#include "input/graph6_source.h"

#include <string>
#include <string_view>
#include <utility>

namespace spectral::search {

namespace {

// What a refused line most likely is, when it is another format the user
// can turn into graph6, as the end of the message ("" for none):
// sparse6 starts with ':' (';' for its incremental form), and a first
// line with a blank in it is a catalogue's header or matrix row, since
// graph6 text never holds a blank.
std::string format_hint(std::string_view text, bool first_graph) {
  const std::size_t start = text.rfind(">>sparse6<<", 0) == 0 ? 11 : 0;
  if (text.size() > start && (text[start] == ':' || text[start] == ';')) {
    return "; convert sparse6 to graph6 with nauty-copyg -g";
  }
  if (first_graph && text.find_first_of(" \t") != std::string_view::npos) {
    return "; a catalogue of matrices is read with --catalogue FILE";
  }
  return "";
}

}  // namespace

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
    if (result.status != graph6::decode_status::graph) refuse(result.message + format_hint(in.text(), number == 1));
    count_ = number;
    out.number = number;
    out.line = in.line_number();
    return true;
  }
  return false;
}

}  // namespace spectral::search
