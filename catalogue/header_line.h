// The header line that opens every graph entry of a catalogue.
#ifndef SPECTRAL_CATALOGUE_HEADER_LINE_H
#define SPECTRAL_CATALOGUE_HEADER_LINE_H

#include <cstdint>
#include <istream>
#include <string>

namespace spectral::catalogue {

struct graph_header {
  std::string text;          // the line without its line end
  std::int64_t graph_number = 0;  // the digits before the first comma; 0 without any
  bool number_too_large = false;  // those digits exceed 2147483647
};

// Skips blanks, control characters and bytes 0x80-0xFF (a UTF-8 byte-order
// mark among them).  Returns false when the input ends first.
bool skip_to_header_line(std::istream& in);

// Reads the header line up to its line feed or the end of the input; a
// carriage return before the line feed belongs to the line end.
void read_header_line(std::istream& in, graph_header& header);

}  // namespace spectral::catalogue

#endif
