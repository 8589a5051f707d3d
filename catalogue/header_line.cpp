/*
 * Finds and reads a header straight from the stream's buffer, so eofbit is set by hand when the
 * input runs out. skip_to_header_line comes first and leaves the header's first character unread.
 * read_header_line then consumes the line and its line feed, leaving the buffer where the matrix
 * reader starts.
 */
#include "header_line.h"

#include <limits>

namespace spectral::catalogue {

namespace {
constexpr int end_of_input = std::char_traits<char>::eof();
constexpr std::int64_t largest_graph_number = std::numeric_limits<std::int32_t>::max();
}  // namespace

bool skip_to_header_line(std::istream& in) {
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr || !in.good()) return false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == end_of_input) {
      in.setstate(std::ios_base::eofbit);
      return false;
    }
    // Taken as a signed 8-bit value, so bytes 0x80-0xFF count as below 32.
    if (static_cast<signed char>(c) > 32) {
      buffer->sungetc();
      return true;
    }
  }
}

void read_header_line(std::istream& in, graph_header& header) {
  header = graph_header{};
  std::streambuf& buffer = *in.rdbuf();
  bool comma = false;
  bool line_feed = false;
  for (int c = buffer.sbumpc(); c != end_of_input; c = buffer.sbumpc()) {
    if (c == ',') comma = true;
    if (c >= '0' && c <= '9' && !comma) {
      header.graph_number = header.graph_number * 10 + (c - '0');
      if (header.graph_number > largest_graph_number) {
        header.number_too_large = true;
        // A further digit gives at most 21474836489, which fits 64 bits and is clamped again.
        header.graph_number = largest_graph_number + 1;  // keeps the product in range
      }
    }
    if (c == '\n') {
      line_feed = true;
      break;
    }
    header.text.push_back(static_cast<char>(c));
  }
  if (!line_feed) in.setstate(std::ios_base::eofbit);
  // One carriage return is dropped, and only before a line feed; others stay in the text.
  if (line_feed && !header.text.empty() && header.text.back() == '\r') header.text.pop_back();
}

}  // namespace spectral::catalogue
