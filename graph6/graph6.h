// graph6, the one-line text form of simple graphs that nauty's geng and most
// graph databases write, and the catalogue entries the spectral programs read.
//
// A graph6 line is printable ASCII, each byte 63 plus six bits of data:
//   N(n)   one byte n + 63 for 0 <= n <= 62; a first byte 126 starts the
//          longer forms, 126 and three bytes or 126 126 and six (18 or 36
//          bits, most significant first) for orders 63 and more, which are
//          not read here (a small order written in them is);
//   bits   the upper triangle column by column, x(0,1), x(0,2), x(1,2),
//          x(0,3), ..., six to a byte, the first bit the most significant,
//          the last byte padded with zero bits.
// A file may open with the header ">>graph6<<", written with no line end
// before the first graph.
#ifndef TOOLS_GRAPH6_H
#define TOOLS_GRAPH6_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace spectral::graph6 {

// The largest order whose graph6 form starts with a one-byte N(n).
constexpr int max_order = 62;
// The most vertices a graph may have for the four spectral programs (their
// spectrum records hold 32 eigenvalues).
constexpr int max_catalogue_order = 32;
// A line of order max_order: N(n), then ceil(62 * 61 / 2 / 6) bytes.
constexpr std::size_t max_line_length = 1 + (max_order * (max_order - 1) / 2 + 5) / 6;
// The longest line decode_line can take as a graph: the header, order
// max_order in the longest form of N(n) (126 126 and six bytes), and a
// carriage return.
constexpr std::size_t max_text_line_length = 10 + 8 + (max_line_length - 1) + 1;
static_assert(max_text_line_length == 335);

// A simple graph of order 0 to max_order: bit j of rows[i] is set when the
// vertices i and j (0-based) are adjacent.  Rows past the order are zero.
struct graph {
  int order = 0;
  std::array<std::uint64_t, max_order> rows{};

  bool adjacent(int i, int j) const { return (rows[i] >> j & 1U) != 0; }
  void connect(int i, int j) {
    rows[i] |= std::uint64_t{1} << j;
    rows[j] |= std::uint64_t{1} << i;
  }
  int degree(int i) const;
  int edge_count() const;
};

enum class decode_status {
  graph,              // a graph was decoded
  blank,              // nothing but the optional header: no graph on this line
  malformed,          // not a graph6 line; the message says why
  unsupported_order,  // graph6 of order 63 or more
};

struct decode_result {
  decode_status status = decode_status::blank;
  std::string message;  // for malformed and unsupported_order
};

// Decodes one line of input without its line feed.  A carriage return at the
// end and the header ">>graph6<<" at the start are accepted and ignored.
// length is the length of the whole line when text holds only its start (a
// reader that bounds its memory keeps the first bytes of an overlong line);
// by default it is the length of text.  On decode_status::graph, g holds the
// graph; otherwise g is unspecified.
decode_result decode_line(std::string_view text, graph& g, std::size_t length = std::string_view::npos);

// The graph6 form of g (order 0 to max_order), without header or line end.
std::string encode(const graph& g);

enum class matrix_kind { adjacency, laplacian };

// Writes one catalogue entry: the header line "Graph k, n = N" (with a
// non-empty `graph6_text`, "Graph k, n = N, <graph6_text>", so that a
// report's numbers can be traced back to the graph with one grep), then the
// N rows of the adjacency matrix A or of the Laplacian L = D - A, numbers
// separated by single blanks, each row ended by a line feed.  Requires
// g.order >= 1.
void write_catalogue_entry(std::FILE* out, long long number, const graph& g, matrix_kind kind,
                           std::string_view graph6_text = {});

// The graph6 string of a line decode_line read as a graph: without a
// leading ">>graph6<<" and without the line end.
std::string_view graph6_string(std::string_view line);

// Reads lines from a stream, holding at most a fixed number of bytes of each
// whatever the input, so that memory stays bounded on any file.
class line_reader {
 public:
  explicit line_reader(std::FILE* in) : in_(in) {}

  // Reads the next line without its line feed.  False at the end of input
  // (a last line without a line feed still counts as a line).
  bool next();
  // The line's first bytes (all of it unless it is longer than the bound).
  std::string_view text() const { return std::string_view(kept_, kept_length_); }
  // The line's full length in bytes.
  std::size_t length() const { return length_; }
  // 1-based number of the line last read.
  long long line_number() const { return line_number_; }
  bool failed() const { return std::ferror(in_) != 0; }

 private:
  static constexpr std::size_t bound = 1024;
  std::FILE* in_;
  char kept_[bound];
  std::size_t kept_length_ = 0;
  std::size_t length_ = 0;
  long long line_number_ = 0;
};

}  // namespace spectral::graph6

#endif
