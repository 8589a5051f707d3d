/*
 * Converts graphs to and from graph6 text, prints them as matrices and reads lines while keeping a
 * bounded part of each. decode_line() and encode() must walk the vertex pairs in the same order,
 * column by column above the diagonal, with six bits to a byte, high bit first. Decoding settles
 * the format, byte range, order and exact length before it touches a data bit, and reports bad
 * input as a status with a message.
 */
#include "graph6.h"

#include <cctype>

namespace spectral::graph6 {

namespace {

constexpr int bias = 63;
constexpr int last_printable = 126;
constexpr std::string_view header = ">>graph6<<";

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// One bit per vertex pair, rounded up to whole bytes: order 5 has 10 bits and takes 2 bytes.
std::size_t dataBytes(int order) {
  const std::size_t bits = static_cast<std::size_t>(order) * static_cast<std::size_t>(order - 1) / 2;
  return (bits + 5) / 6;
}

std::string describeByte(unsigned char c) {
  char text[32];
  if (std::isprint(c)) {
    std::snprintf(text, sizeof text, "'%c' (code %d)", c, c);
  } else {
    std::snprintf(text, sizeof text, "code %d", c);
  }
  return text;
}

decode_result failure(decode_status status, std::string message) { return {status, std::move(message)}; }

// The order of a graph6 line whose first byte is 126 (126 and three bytes
// for orders up to 258047, 126 126 and six bytes beyond), and the offset of
// its first data byte.  The data offset is 0 when the bytes are too few to
// tell.  A small order in a long form (writers that always use one form)
// is the same graph as in the one-byte form.
struct long_order {
  unsigned long long order = 0;
  std::size_t data = 0;
};

long_order longOrder(std::string_view text) {
  std::size_t at = 1;
  int digits = 3;
  if (text.size() > 1 && static_cast<unsigned char>(text[1]) == last_printable) {
    at = 2;
    digits = 6;
  }
  if (text.size() < at + digits) return {};
  unsigned long long n = 0;
  for (int k = 0; k < digits; ++k) n = n << 6 | (static_cast<unsigned char>(text[at + k]) - bias);
  return {n, at + digits};
}

}  // namespace

int graph::degree(int i) const { return __builtin_popcountll(rows[i]); }

int graph::edge_count() const {
  int twice = 0;
  for (int i = 0; i < order; ++i) twice += degree(i);
  return twice / 2;
}

// The text may be just the first bytes of a longer line whose full size is length; npos means the
// text is whole. When length matches the order, all the bytes must be present, since the bit loop
// indexes that far.
decode_result decode_line(std::string_view text, graph& g, std::size_t length) {
  if (length == std::string_view::npos) length = text.size();
  // The last byte of a shortened text is not the end of the line, so a '\r' there is left alone.
  if (!text.empty() && text.back() == '\r' && text.size() == length) {
    text.remove_suffix(1);
    --length;
  }
  if (startsWith(text, header)) {
    text.remove_prefix(header.size());
    length -= header.size();
  }
  if (length == 0) return {decode_status::blank, {}};

  // Tested before the byte range, because ':', ';', '&' and '>' have codes below 63 and would be
  // reported as stray characters.
  if (text.front() == ':' || text.front() == ';' || startsWith(text, ">>sparse6<<")) {
    return failure(decode_status::malformed, "this is sparse6, not graph6 (only graph6 is read)");
  }
  if (text.front() == '&' || startsWith(text, ">>digraph6<<")) {
    return failure(decode_status::malformed, "this is digraph6, not graph6 (only undirected graphs in graph6 are read)");
  }
  for (std::size_t k = 0; k < text.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c < bias || c > last_printable) {
      return failure(decode_status::malformed, "character " + std::to_string(k + 1) + " is " + describeByte(c) +
                                                   ", outside the graph6 range '?' to '~' (codes 63 to 126)");
    }
  }

  const int first = static_cast<unsigned char>(text.front());
  int n = first - bias;
  std::size_t data = 1;
  if (first == last_printable) {
    const long_order stated = longOrder(text);
    // Compared before the cast to int, since six digits can state an order of 36 bits.
    if (stated.data == 0 || stated.order > static_cast<unsigned long long>(max_order)) {
      std::string what =
          stated.data > 0 ? "this graph has order " + std::to_string(stated.order) : "this line begins with '~'";
      return failure(decode_status::unsupported_order,
                     what + ": order 63 or more is not supported (graph6 of orders up to " +
                         std::to_string(max_order) + " is read)");
    }
    n = static_cast<int>(stated.order);
    data = stated.data;
  }

  const std::size_t expected = data + dataBytes(n);
  if (length != expected) {
    return failure(decode_status::malformed, "a graph of order " + std::to_string(n) + " takes " +
                                                 std::to_string(expected) + (expected == 1 ? " character" : " characters") +
                                                 (data > 1 ? " in graph6 with its order in the long form" : " in graph6") +
                                                 ", this line has " + std::to_string(length));
  }

  g = graph{};
  g.order = n;
  const std::size_t bit_count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2;
  std::size_t bit = 0;
  for (int j = 1; j < n; ++j) {
    for (int i = 0; i < j; ++i, ++bit) {
      // Bit 7, the pair (1, 4), lies in the second data byte at shift 4.
      const int byte = static_cast<unsigned char>(text[data + bit / 6]) - bias;
      if (byte >> (5 - bit % 6) & 1) g.connect(i, j);
    }
  }
  if (bit_count % 6 != 0) {
    const int last = static_cast<unsigned char>(text.back()) - bias;
    // Order 5 uses 4 bits of its last byte, so the mask is binary 11.
    const int padding_mask = (1 << (6 - bit_count % 6)) - 1;
    if ((last & padding_mask) != 0) {
      return failure(decode_status::malformed, "the padding bits at the end of the line are not zero");
    }
  }
  return {decode_status::graph, {}};
}

// Writes the one-byte order, so g.order must not exceed 62. A triangle gives 3 and 111000, which
// become "Bw" with the bias.
std::string encode(const graph& g) {
  const int n = g.order;
  // The six data bits of every byte first; the bias is added at the end (63
  // is 111111 in binary, so it cannot be or-ed in).
  std::string text(1 + dataBytes(n), '\0');
  text[0] = static_cast<char>(n);
  std::size_t bit = 0;
  for (int j = 1; j < n; ++j) {
    for (int i = 0; i < j; ++i, ++bit) {
      if (g.adjacent(i, j)) text[1 + bit / 6] = static_cast<char>(text[1 + bit / 6] | 1 << (5 - bit % 6));
    }
  }
  for (char& c : text) c = static_cast<char>(c + bias);
  return text;
}

// The result is a view into line and lasts only as long as those bytes.
std::string_view graph6_string(std::string_view line) {
  constexpr std::string_view marker = ">>graph6<<";
  if (line.substr(0, marker.size()) == marker) line.remove_prefix(marker.size());
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

void write_catalogue_entry(std::FILE* out, long long number, const graph& g, matrix_kind kind,
                           std::string_view graph6_text) {
  if (graph6_text.empty()) {
    std::fprintf(out, "Graph %lld, n = %d\n", number, g.order);
  } else {
    std::fprintf(out, "Graph %lld, n = %d, %.*s\n", number, g.order, static_cast<int>(graph6_text.size()),
                 graph6_text.data());
  }
  // The longest row: 62 entries of at most three characters ("-1 ", "61 ").
  char row[max_order * 3 + 1];
  for (int i = 0; i < g.order; ++i) {
    std::size_t used = 0;
    for (int j = 0; j < g.order; ++j) {
      if (j > 0) row[used++] = ' ';
      if (kind == matrix_kind::adjacency) {
        row[used++] = g.adjacent(i, j) ? '1' : '0';
      } else if (i == j) {
        // The closing zero that snprintf adds needs room too; the next character overwrites it.
        used += static_cast<std::size_t>(std::snprintf(row + used, sizeof row - used, "%d", g.degree(i)));
      } else if (g.adjacent(i, j)) {
        row[used++] = '-';
        row[used++] = '1';
      } else {
        row[used++] = '0';
      }
    }
    row[used++] = '\n';
    std::fwrite(row, 1, used, out);
  }
}

bool line_reader::next() {
  kept_length_ = 0;
  length_ = 0;
  int c = std::getc(in_);
  // A bare line feed is an empty line, but the end of input before any byte is none.
  if (c == EOF) return false;
  ++line_number_;
  while (c != EOF && c != '\n') {
    // Bytes beyond bound are dropped yet still counted in length_, so a line too long can be told
    // from one that fits.
    if (kept_length_ < bound) kept_[kept_length_++] = static_cast<char>(c);
    ++length_;
    c = std::getc(in_);
  }
  return true;
}

}  // namespace spectral::graph6
