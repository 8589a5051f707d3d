#include "number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <locale>

std::size_t formatGeneral(long double value, int precision, char* buffer) {
  // An integral value below 10^precision prints as the integer itself in
  // the general format: no decimal point, no exponent, "-0" for -0.
  if (precision >= 1 && precision <= 18 && value == std::trunc(value)) {
    long double limit = 1.0L;
    for (int k = 0; k < precision; ++k) limit *= 10.0L;
    if (std::fabs(value) < limit) {
      std::uint64_t magnitude = static_cast<std::uint64_t>(std::fabs(value));
      char digits[24];
      int count = 0;
      do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
      } while (magnitude != 0);
      std::size_t length = 0;
      if (std::signbit(value)) buffer[length++] = '-';
      while (count > 0) buffer[length++] = digits[--count];
      buffer[length] = '\0';
      return length;
    }
  }
  const int written = std::snprintf(buffer, 64, "%.*Lg", precision, value);
  return written < 0 ? 0 : static_cast<std::size_t>(written);
}

void writeNumber(std::ostream& out, long double value) {
  const std::ios_base::fmtflags plain = std::ios_base::dec | std::ios_base::skipws;
  if (out.flags() == plain && out.width() == 0 && out.getloc() == std::locale::classic()) {
    char buffer[64];
    const int precision = static_cast<int>(out.precision());
    // Precision 0 means 1 in the general format; the stream passes it on.
    out.write(buffer, static_cast<std::streamsize>(formatGeneral(value, precision == 0 ? 1 : precision, buffer)));
    return;
  }
  out << value;
}
