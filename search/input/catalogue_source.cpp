/*
 * Reads one graph per call from text: a header line gives the number, then a square matrix
 * follows, one row a line. `next` drives the steps in order: `read_header` finds the number and
 * prepares the text that later messages quote, `read_rows` collects the entries,
 * `simple_graph_matrix` checks them and `graph_of` turns them into edges. These steps share the
 * position in `lines_`, so rows can be read only after their header. Input that breaks a rule
 * leaves through `fail`, which throws.
 */
#include "input/catalogue_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "shown_text.h"

namespace spectral::search {

namespace {

constexpr const char* blanks = " \t\r\f\v";

bool blank(std::string_view text) { return text.find_first_not_of(blanks) == std::string_view::npos; }

// The pieces are views into `text`, so they hold only as long as the characters behind it. Runs of
// blanks yield no empty pieces.
std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> result;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::strchr(blanks, text[at]) != nullptr) ++at;
    std::size_t end = at;
    while (end < text.size() && std::strchr(blanks, text[end]) == nullptr) ++end;
    if (end > at) result.push_back(text.substr(at, end - at));
    at = end;
  }
  return result;
}

// A matrix entry: an integer written as a number ("1", "-1", "1.0", "-0").
bool entry_value(std::string_view token, int& value) {
  // strtod needs a terminated string, which a view into a line is not.
  const std::string text(token);
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // refuse a good entry.
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || errno != 0) return false;
  // Refuses fractions: "1.5" becomes 1, which differs from 1.5. "-0" passes and is stored as 0.
  if (v != static_cast<double>(static_cast<int>(v))) return false;
  value = static_cast<int>(v);
  return true;
}

// Whether the order x order entries are the adjacency matrix (0 on the
// diagonal, 0/1 off it) or the Laplacian D - A (degrees on the diagonal,
// 0/-1 off it) of a simple graph, symmetric either way.
bool simple_graph_matrix(const std::vector<int>& entries, int order) {
  const auto at = [&](int i, int j) { return entries[static_cast<std::size_t>(i) * order + j]; };
  // Both readings start as possible and each entry can only rule them out. The rows "1 -1" and "-1
  // 1" lose the adjacency reading but keep the Laplacian, as each diagonal entry equals its row's
  // degree of 1.
  bool adjacency = true;
  bool laplacian = true;
  for (int i = 0; i < order; ++i) {
    int degree = 0;
    for (int j = 0; j < order; ++j) {
      if (i == j) continue;
      if (at(i, j) != at(j, i)) adjacency = laplacian = false;
      if (at(i, j) != 0 && at(i, j) != 1) adjacency = false;
      if (at(i, j) != 0 && at(i, j) != -1) laplacian = false;
      if (at(i, j) != 0) ++degree;
    }
    if (at(i, i) != 0) adjacency = false;
    if (at(i, i) != degree) laplacian = false;
  }
  return adjacency || laplacian;
}

// The graph whose edges are the nonzero entries off the diagonal.
graph graph_of(const std::vector<int>& entries, int order) {
  graph g;
  g.order = order;
  for (int i = 0; i < order; ++i) {
    // Reading above the diagonal is enough because symmetry was checked before. A nonzero entry is
    // an edge in either form, 1 or -1.
    for (int j = i + 1; j < order; ++j) {
      if (entries[static_cast<std::size_t>(i) * order + j] != 0) g.connect(i, j);
    }
  }
  return g;
}

}  // namespace

catalogue_source::catalogue_source(std::unique_ptr<files::line_input> lines) : lines_(std::move(lines)) {}

// `graph` is 0 where the header's number is not known yet.
void catalogue_source::fail(long long line, const std::string& message, std::int64_t graph) const {
  throw error::in_input(lines_->name(), lines_->name() + ", line " + std::to_string(line) + ": " + message, line,
                        graph);
}

// The header: the first line that is not blank.  False at the end of the
// input.
bool catalogue_source::read_header(entry_header& header) {
  files::line_input& in = *lines_;
  do {
    if (!in.next()) return false;
    if (in.cut()) {
      fail(in.line_number(), "no line end within " + std::to_string(longest_line) + " characters", 0);
    }
  } while (blank(in.text()));
  const std::string_view text = in.text();
  // Set before the number is parsed, since the refusals below quote it.
  header.where = "graph \"" + shown_text(text) + "\"";
  header.line = in.line_number();
  std::string digits;
  // Digits are joined across other characters, so "G1 v2, x" gives 12. Without a comma the whole
  // line is searched.
  for (const char c : text.substr(0, text.find(','))) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  if (digits.empty()) fail(header.line, header.where + ": the header holds no graph number before its comma", 0);
  // Leading zeros add nothing ("007" is 7); 18 digits always fit in int64.
  const std::size_t significant = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  // For "000" the search finds no other digit and the minimum keeps the last zero, so the number
  // is 0 and stoll never gets an empty string.
  if (digits.size() - significant > 18) {
    fail(header.line, header.where + ": its graph number " + shown_text(digits, 40) +
                          " is too large (graph numbers have at most 18 digits)", 0);
  }
  header.number = std::stoll(digits.substr(significant));
  return true;
}

// The matrix rows after the header, entries row-major: the first row fixes
// the order, every other row must have as many numbers.
std::vector<int> catalogue_source::read_rows(const entry_header& header, int& order) {
  files::line_input& in = *lines_;
  const auto refuse = [&](const std::string& why) { fail(in.line_number(), header.where + ": " + why, header.number); };
  std::vector<int> entries;
  order = 0;
  // Order 0 means no row has been seen yet. After that each row adds exactly `order` entries, so
  // the loop ends after `order` rows: 9 entries for order 3.
  while (order == 0 || entries.size() < static_cast<std::size_t>(order) * order) {
    if (!in.next()) refuse("the input ends inside its matrix");
    // A row whose kept text is shorter than the line would lose entries, so it is refused rather
    // than parsed in part.
    if (in.length() > in.text().size()) refuse("a matrix row far too long");
    const std::vector<std::string_view> row = tokens(in.text());
    if (row.empty()) continue;
    if (order == 0) {
      order = static_cast<int>(row.size());
      // Checked on the first row, before more of the matrix is read.
      if (order > max_order) {
        refuse("order " + std::to_string(order) + " is above " + std::to_string(max_order) +
               ", the most this program takes");
      }
    } else if (row.size() != static_cast<std::size_t>(order)) {
      refuse("a row of " + std::to_string(row.size()) + " numbers where its first row has " + std::to_string(order));
    }
    for (const std::string_view token : row) {
      int v = 0;
      if (!entry_value(token, v)) refuse("\"" + shown_text(token) + "\" is not a matrix entry");
      entries.push_back(v);
    }
  }
  return entries;
}

bool catalogue_source::next(input_graph& out) {
  entry_header header;
  if (!read_header(header)) return false;
  int order = 0;
  const std::vector<int> entries = read_rows(header, order);
  if (!simple_graph_matrix(entries, order)) {
    // Reported at the header's line, as the fault belongs to the whole matrix and not to one row.
    fail(header.line, header.where + ": not the adjacency or Laplacian matrix of a simple graph", header.number);
  }
  // `out` is written only once the entry has passed its checks, so a refused entry leaves it as it
  // was.
  out.number = header.number;
  out.line = header.line;
  out.g = graph_of(entries, order);
  return true;
}

}  // namespace spectral::search
