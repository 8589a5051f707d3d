#include "number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale>

namespace spectral::console {

// GCC's 128-bit integer: exact products of a 64-bit significand and a power
// of ten.
__extension__ typedef unsigned __int128 uint128;

namespace {

// The decimal digits of value, two at a time.
std::size_t put_digits(std::uint64_t value, char* out) {
  static const char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[24];
  int count = 0;
  while (value >= 100) {
    const unsigned pair = static_cast<unsigned>(value % 100) * 2;
    value /= 100;
    digits[count++] = pairs[pair + 1];
    digits[count++] = pairs[pair];
  }
  if (value >= 10) {
    digits[count++] = pairs[value * 2 + 1];
    digits[count++] = pairs[value * 2];
  } else {
    digits[count++] = static_cast<char>('0' + value);
  }
  std::size_t length = 0;
  while (count > 0) out[length++] = digits[--count];
  return length;
}

constexpr int most_digits = 18;
constexpr int largest_scale = 19;  // 10^19 times a 64-bit significand fits in 128 bits

constexpr std::uint64_t power_of_ten(int k) {
  std::uint64_t p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

// The value as significand * 2^exponent, both exact (x87: explicit integer
// bit, exponent bias 16383, 63 fraction bits).
struct binary_value {
  std::uint64_t significand;
  int exponent;
};

binary_value decompose(long double magnitude) {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  unsigned char bytes[16];
  std::memcpy(bytes, &magnitude, sizeof bytes);
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&sign_exponent, bytes + 8, 2);
  const int biased = sign_exponent & 0x7FFF;
  return binary_value{significand, (biased == 0 ? 1 : biased) - 16383 - 63};
}

// The first `precision` significant decimal digits of a finite positive
// value, rounded to nearest with ties to even on the exact binary value, as
// the C library's printf rounds; `decimal_exponent` is the power of ten of
// the first digit.  Returns false where 128-bit arithmetic cannot hold the
// scaled value (values below about 1e-7 or from 2^63 on), for the caller to
// fall back on printf.
bool significant_digits(long double magnitude, int precision, std::uint64_t& digits, int& decimal_exponent) {
  const binary_value v = decompose(magnitude);
  if (v.significand == 0 || v.exponent >= 0 || v.exponent < -127) return false;
  const int shift = -v.exponent;
  // floor(log10) estimated from the binary exponent (1233 / 4096 is just
  // below log10 2); the loop below corrects it by one where needed.
  const int top_bit = v.exponent + 63 - __builtin_clzll(v.significand);
  int x = (top_bit * 1233) >> 12;
  const std::uint64_t lowest = power_of_ten(precision - 1);
  const std::uint64_t limit = power_of_ten(precision);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int k = precision - 1 - x;
    if (k < 0 || k > largest_scale) return false;
    const uint128 scaled = static_cast<uint128>(v.significand) * power_of_ten(k);
    std::uint64_t q;
    if (shift >= 128) return false;
    const uint128 whole = scaled >> shift;
    if (whole >= limit) {
      ++x;
      continue;
    }
    q = static_cast<std::uint64_t>(whole);
    if (q < lowest) {
      --x;
      continue;
    }
    const uint128 rest = scaled - (whole << shift);
    const uint128 half = static_cast<uint128>(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    if (q == limit) {
      q = lowest;
      ++x;
    }
    digits = q;
    decimal_exponent = x;
    return true;
  }
  return false;
}

// The general format ("%.{precision}g") from the rounded digits: exponent
// notation when the exponent is below -4 or at least the precision, fixed
// notation otherwise, trailing zeros of the fraction and a bare decimal
// point dropped.
std::size_t general_from_digits(bool negative, std::uint64_t digits, int x, int precision, char* out) {
  char text[24];
  put_digits(digits, text);  // exactly `precision` digits
  int used = precision;
  while (used > 1 && text[used - 1] == '0') --used;
  std::size_t length = 0;
  if (negative) out[length++] = '-';
  if (x < -4 || x >= precision) {
    out[length++] = text[0];
    if (used > 1) {
      out[length++] = '.';
      for (int i = 1; i < used; ++i) out[length++] = text[i];
    }
    out[length++] = 'e';
    out[length++] = x < 0 ? '-' : '+';
    const int magnitude = x < 0 ? -x : x;
    if (magnitude < 10) out[length++] = '0';
    length += put_digits(static_cast<std::uint64_t>(magnitude), out + length);
  } else if (x >= 0) {
    for (int i = 0; i <= x; ++i) out[length++] = text[i];
    if (used > x + 1) {
      out[length++] = '.';
      for (int i = x + 1; i < used; ++i) out[length++] = text[i];
    }
  } else {
    out[length++] = '0';
    out[length++] = '.';
    for (int i = 0; i < -x - 1; ++i) out[length++] = '0';
    for (int i = 0; i < used; ++i) out[length++] = text[i];
  }
  out[length] = '\0';
  return length;
}

}  // namespace

std::size_t format_general(long double value, int precision, char* buffer) {
  if (precision >= 1 && precision <= most_digits && std::isfinite(value)) {
    const long double magnitude = std::fabs(value);
    // An integral value below 10^precision prints as the integer itself:
    // no decimal point, no exponent, "-0" for -0.
    if (value == std::trunc(value) && magnitude < static_cast<long double>(power_of_ten(precision))) {
      std::size_t length = 0;
      if (std::signbit(value)) buffer[length++] = '-';
      length += put_digits(static_cast<std::uint64_t>(magnitude), buffer + length);
      buffer[length] = '\0';
      return length;
    }
    std::uint64_t digits = 0;
    int x = 0;
    if (significant_digits(magnitude, precision, digits, x)) {
      return general_from_digits(std::signbit(value), digits, x, precision, buffer);
    }
  }
  const int written = std::snprintf(buffer, 64, "%.*Lg", precision, value);
  return written < 0 ? 0 : static_cast<std::size_t>(written);
}

void write_number(std::ostream& out, long double value) {
  const std::ios_base::fmtflags plain = std::ios_base::dec | std::ios_base::skipws;
  if (out.flags() == plain && out.width() == 0 && out.getloc() == std::locale::classic()) {
    char buffer[64];
    const int precision = static_cast<int>(out.precision());
    // Precision 0 means 1 in the general format; the stream passes it on.
    out.write(buffer, static_cast<std::streamsize>(format_general(value, precision == 0 ? 1 : precision, buffer)));
    return;
  }
  out << value;
}

std::size_t format_integer(std::int32_t value, char* buffer) {
  char digits[12];
  std::size_t count = 0;
  std::int64_t v = value;
  const bool negative = v < 0;
  if (negative) v = -v;
  do {
    digits[count++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  std::size_t length = 0;
  if (negative) buffer[length++] = '-';
  while (count > 0) buffer[length++] = digits[--count];
  return length;
}

}  // namespace spectral::console
