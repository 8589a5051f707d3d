/*
 * Tests one header string at a time for the catalogue pass, which turns the answers into warnings
 * or a hint. The tests scan the text from left to right and keep nothing between calls, so their
 * order is free. None of them changes the header or stops a graph from being stored.
 */
#include "header_checks.h"

#include <cctype>

namespace spectral::catalogue {

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }
bool blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

bool has_graph_number(const std::string& header) {
  for (const char c : header) {
    if (c == ',') return false;
    if (digit(c)) return true;
  }
  return false;
}

std::int64_t stated_order(const std::string& header) {
  for (std::size_t at = 0; at < header.size(); ++at) {
    if (header[at] != 'n') continue;
    // The n must begin a word: in "min = 3" it is passed over and the search goes on. The cast
    // matters because isalnum is undefined for negative char values.
    if (at > 0 && std::isalnum(static_cast<unsigned char>(header[at - 1]))) continue;
    std::size_t k = at + 1;
    while (k < header.size() && blank(header[k])) ++k;
    if (k == header.size() || header[k] != '=') continue;
    ++k;
    while (k < header.size() && blank(header[k])) ++k;
    if (k == header.size() || !digit(header[k])) continue;
    std::int64_t value = 0;
    for (; k < header.size() && digit(header[k]); ++k) {
      // Digits beyond this bound are dropped, so value stays under 10^10 however long the run is.
      if (value < 1000000000) value = value * 10 + (header[k] - '0');
    }
    return value;
  }
  return -1;
}

bool looks_like_graph6(const std::string& header) {
  std::string text = header;
  const std::string marker = ">>graph6<<";
  if (text.compare(0, marker.size(), marker) == 0) text.erase(0, marker.size());
  if (text.empty()) return false;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 63 || byte > 126) return false;
  }
  // The order, in 1, 4 or 8 bytes, and then exactly the bytes that the
  // n (n - 1) / 2 bits of the upper triangle take, six to a byte.
  auto value = [&text](std::size_t from, std::size_t count) {
    std::uint64_t v = 0;
    for (std::size_t k = from; k < from + count; ++k) v = (v << 6) | static_cast<std::uint64_t>(text[k] - 63);
    return v;
  };
  std::uint64_t n = 0;
  std::size_t order_bytes = 1;
  if (text[0] != '~') {
    n = value(0, 1);
  } else if (text.size() >= 4 && text[1] != '~') {
    n = value(1, 3);
    order_bytes = 4;
  } else if (text.size() >= 8) {
    n = value(2, 6);
    order_bytes = 8;
  } else {
    return false;
  }
  // The order can take up to 36 bits; this bound keeps n * (n - 1) from wrapping.
  if (n > 100000) return false;
  // Adding 5 rounds up: n = 5 needs 10 bits, (10 + 5) / 6 = 2 bytes, so 3 characters in all.
  return text.size() == order_bytes + (n * (n - 1) / 2 + 5) / 6;
}

bool looks_like_edge(const std::string& header) {
  std::size_t k = 0;
  int numbers = 0;
  while (k < header.size()) {
    if (blank(header[k])) {
      ++k;
    } else if (digit(header[k])) {
      ++numbers;
      while (k < header.size() && digit(header[k])) ++k;
    } else {
      return false;
    }
  }
  return numbers == 2;
}

}  // namespace spectral::catalogue
