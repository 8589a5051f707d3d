/*
 * Makes file text printable on one line, escaping it byte by byte.
 */
#include "shown_text.h"

#include <cstdio>

namespace spectral {

std::string shown_text(std::string_view text, std::size_t most) {
  std::string result;
  for (const char c : text.substr(0, most)) {
    // As a signed char, 0xc3 would be negative, hence below 0x20, and be escaped.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      result += escaped;
    } else {
      result.push_back(c);
    }
  }
  if (text.size() > most) result += "...";
  return result;
}

}  // namespace spectral
