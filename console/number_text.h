// Number formatting shared by every text report: the standard general
// floating format at a given precision (what "%.*Lg" and an ostream with that
// precision write), with a fast path for the small integers that fill
// adjacency and Laplacian matrices.
#ifndef SPECTRAL_CONSOLE_NUMBER_TEXT_H
#define SPECTRAL_CONSOLE_NUMBER_TEXT_H

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace spectral::console {

// Writes value into buffer (at least 64 bytes) exactly as "%.{precision}Lg"
// does and returns the number of characters written.
std::size_t format_general(long double value, int precision, char* buffer);

// Writes value as a plain decimal integer into buffer (at least 12 bytes)
// and returns the number of characters written.
std::size_t format_integer(std::int32_t value, char* buffer);

// Writes value to out as out << value would, through format_general when the
// stream's formatting is the default general format (the only one the
// reports use), and through the stream's own formatting otherwise.
void write_number(std::ostream& out, long double value);

}  // namespace spectral::console

#endif
