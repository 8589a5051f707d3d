// Text from a file quoted in a message: control bytes written as \xHH so
// that a message stays one readable line whatever the file holds, and long
// text cut short.
#ifndef SPECTRAL_BASE_SHOWN_TEXT_H
#define SPECTRAL_BASE_SHOWN_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace spectral {

// The first `most` bytes of text, each byte below 0x20 and 0x7f as "\xHH",
// followed by "..." when text is longer.  Bytes 0x80 and above pass as they
// are (UTF-8 names stay readable).
std::string shown_text(std::string_view text, std::size_t most = 80);

}  // namespace spectral

#endif
