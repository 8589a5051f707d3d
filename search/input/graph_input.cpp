#include "input/graph_input.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace spectral::search {

struct graph_input::lines {
  explicit lines(std::FILE* in) : reader(in) {}
  graph6::line_reader reader;
};

namespace {

std::string shown(std::string_view text) {
  std::string result;
  for (const char c : text.substr(0, 80)) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      result += escaped;
    } else {
      result.push_back(c);
    }
  }
  if (text.size() > 80) result += "...";
  return result;
}

bool blank(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') return false;
  }
  return true;
}

std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> result;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::strchr(" \t\r\f\v", text[at]) != nullptr) ++at;
    std::size_t end = at;
    while (end < text.size() && std::strchr(" \t\r\f\v", text[end]) == nullptr) ++end;
    if (end > at) result.push_back(text.substr(at, end - at));
    at = end;
  }
  return result;
}

// A matrix entry: an integer written as a number ("1", "-1", "1.0", "-0").
bool entry_value(std::string_view token, int& value) {
  const std::string text(token);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || errno != 0) return false;
  if (v != static_cast<double>(static_cast<int>(v))) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

graph_input::graph_input(const std::string& file_name, input_format format) : name_(file_name), format_(format) {
  if (file_name == "-") {
    file_ = stdin;
    name_ = "standard input";
  } else {
    file_ = std::fopen(file_name.c_str(), "rb");
    if (file_ == nullptr) {
      throw input_error("cannot open \"" + file_name + "\": " + std::strerror(errno));
    }
    owned_ = true;
  }
  lines_ = std::make_unique<lines>(file_);
}

graph_input::graph_input(std::FILE* stream, std::string name, input_format format)
    : name_(std::move(name)), format_(format), file_(stream), lines_(std::make_unique<lines>(stream)) {}

graph_input::~graph_input() {
  if (owned_) std::fclose(file_);
}

void graph_input::fail(long long line, const std::string& message) const {
  throw input_error(name_ + ", line " + std::to_string(line) + ": " + message);
}

bool graph_input::next(input_graph& out) {
  return format_ == input_format::graph6 ? next_graph6(out) : next_catalogue(out);
}

bool graph_input::next_batch(std::vector<input_graph>& batch, std::size_t most) {
  batch.clear();
  input_graph g;
  while (batch.size() < most && next(g)) batch.push_back(g);
  return !batch.empty();
}

bool graph_input::next_graph6(input_graph& out) {
  graph6::line_reader& reader = lines_->reader;
  while (reader.next()) {
    const graph6::decode_result result = graph6::decode_line(reader.text(), out.g, reader.length());
    if (result.status == graph6::decode_status::blank) continue;
    if (result.status != graph6::decode_status::graph) {
      fail(reader.line_number(), "graph " + std::to_string(count_ + 1) + ": " + result.message);
    }
    ++count_;
    if (out.g.order == 0) {
      ++empty_graphs_;
      continue;
    }
    out.number = count_;
    out.line = reader.line_number();
    return true;
  }
  if (reader.failed()) throw input_error("reading " + name_ + " failed");
  return false;
}

bool graph_input::next_catalogue(input_graph& out) {
  graph6::line_reader& reader = lines_->reader;
  // The header: the first line that is not blank.
  for (;;) {
    if (!reader.next()) {
      if (reader.failed()) throw input_error("reading " + name_ + " failed");
      return false;
    }
    if (!blank(reader.text())) break;
  }
  const std::string header(reader.text());
  const long long header_line = reader.line_number();
  const std::string where = "graph \"" + shown(header) + "\"";
  const std::size_t comma = header.find(',');
  std::string digits;
  for (const char c : header.substr(0, comma)) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  if (digits.empty() || digits.size() > 18) fail(header_line, where + ": the header holds no graph number before its comma");
  out.number = std::stoll(digits);
  out.line = header_line;

  // The rows: the first one fixes the order.
  std::vector<int> entries;
  int order = 0;
  while (order == 0 || entries.size() < static_cast<std::size_t>(order) * order) {
    if (!reader.next()) {
      if (reader.failed()) throw input_error("reading " + name_ + " failed");
      fail(reader.line_number(), where + ": the input ends inside its matrix");
    }
    if (reader.length() > reader.text().size()) fail(reader.line_number(), where + ": a matrix row far too long");
    const std::vector<std::string_view> row = tokens(reader.text());
    if (row.empty()) continue;
    if (order == 0) {
      order = static_cast<int>(row.size());
      if (order > max_order) {
        fail(reader.line_number(), where + ": order " + std::to_string(order) + " is above " +
                                       std::to_string(max_order) + ", the most this program takes");
      }
    } else if (row.size() != static_cast<std::size_t>(order)) {
      fail(reader.line_number(), where + ": a row of " + std::to_string(row.size()) + " numbers where its first row has " +
                                     std::to_string(order));
    }
    for (const std::string_view token : row) {
      int v = 0;
      if (!entry_value(token, v)) fail(reader.line_number(), where + ": \"" + shown(token) + "\" is not a matrix entry");
      entries.push_back(v);
    }
  }

  // An adjacency matrix (0 on the diagonal, 0/1 off it) or a Laplacian
  // (degrees on the diagonal, 0/-1 off it), symmetric either way.
  const auto at = [&](int i, int j) { return entries[static_cast<std::size_t>(i) * order + j]; };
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
  if (!adjacency && !laplacian) {
    fail(header_line, where + ": not the adjacency or Laplacian matrix of a simple graph");
  }
  out.g = graph{};
  out.g.order = order;
  for (int i = 0; i < order; ++i) {
    for (int j = i + 1; j < order; ++j) {
      if (at(i, j) != 0) out.g.connect(i, j);
    }
  }
  ++count_;
  return true;
}

std::string graph6_name(const graph& g) { return graph6::encode(g); }

}  // namespace spectral::search
