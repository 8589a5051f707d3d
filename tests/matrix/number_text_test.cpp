// The report formatter must write exactly what "%.12Lg" writes, character
// for character, for every value a report can hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "number_text.h"

namespace {

using spectral::console::format_general;
using spectral::console::write_number;

// Builds the string from the returned length, so a wrong length shows up as a text mismatch.
std::string formatted(long double value, int precision) {
  char buffer[64];
  const std::size_t length = format_general(value, precision, buffer);
  return std::string(buffer, length);
}

// The reference text; the precision is passed through the asterisk in the format.
std::string printed(long double value, int precision) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*Lg", precision, value);
  return buffer;
}

TEST(FormatGeneral, WritesWhatPrintfWritesForChosenValues) {
  // Several values sit where the notation or digit count changes: 1e-5 needs an exponent while
  // 1e-4 does not, and 999999999999.5 at precision 12 rounds up to a thirteenth digit and becomes
  // 1e+12.
  const long double values[] = {0.0L, -0.0L, 1.0L, -1.0L, 2.5L, 0.5L, 0.1L, 1e-5L, 1e-4L, 0.0001234567890125L,
                                9.999999999995L, 9.9999999999995L, 999999999999.5L, 1e12L, 123456789012.5L,
                                1.23456789012e12L, 3.0L, 1.41421356237309505L, -1.414213562373L,
                                1e-12L, 3e-12L, 1e-300L, 1e300L, INFINITY, -INFINITY, NAN, 9007.199254740993L};
  for (const long double v : values) {
    for (const int precision : {1, 6, 12, 17}) {
      // Compared as text, so NAN can match itself and the sign of -0 counts.
      EXPECT_EQ(formatted(v, precision), printed(v, precision)) << "precision " << precision;
    }
  }
}

// Random significands over the whole range the reports meet, values on the
// 1e-12 grid the eigenvalues and distances lie on, and values just below
// powers of ten, where the rounding carries into a new digit.
TEST(FormatGeneral, WritesWhatPrintfWritesForRandomValues) {
  // The fixed seed repeats the same values on each run.
  std::mt19937_64 random(20261215);
  int mismatches = 0;
  // Stops after ten mismatches so that a broken formatter does not flood the log.
  for (int i = 0; i < 300000 && mismatches < 10; ++i) {
    long double v = 0.0L;
    switch (i % 4) {
      case 0:
        // Setting the top bit gives a full 64-bit significand; the exponents -170 to -31 then
        // spread the values from 2^-107 to just under 2^33.
        v = std::ldexp(static_cast<long double>(random() | (1ULL << 63)), static_cast<int>(random() % 140) - 170);
        break;
      case 1: v = static_cast<long double>(random() % 100000000000000ULL) / 1e12L; break;
      case 2:
        // A power of ten from 1e-12 to 1e17 times 1 - 2^-k, with k from 0 to 63: k = 0 gives zero,
        // and large k lies just below the power.
        v = std::pow(10.0L, static_cast<int>(random() % 30) - 12) *
            (1.0L - std::ldexp(1.0L, -static_cast<int>(random() % 64)));
        break;
      default: v = -static_cast<long double>(random() % 1000000007ULL) / 1e6L; break;
    }
    const std::string expected = printed(v, 12);
    const std::string got = formatted(v, 12);
    if (got != expected) {
      ++mismatches;
      ADD_FAILURE() << "got " << got << ", printf writes " << expected;
    }
  }
}

TEST(WriteNumber, WritesWhatTheStreamWritesAndHonoursOtherFormats) {
  for (const long double v : {0.125L, -2.0L, 1234567.890123456L, 1e-7L}) {
    std::ostringstream ours;
    std::ostringstream stream;
    ours.precision(12);
    stream.precision(12);
    write_number(ours, v);
    stream << v;
    EXPECT_EQ(ours.str(), stream.str());
    std::ostringstream fixed_ours;
    std::ostringstream fixed_stream;
    fixed_ours << std::fixed;
    fixed_stream << std::fixed;
    // With std::fixed and the default precision of 6, 1e-7 must come out as 0.000000, so the
    // general format cannot be used here.
    write_number(fixed_ours, v);
    fixed_stream << v;
    EXPECT_EQ(fixed_ours.str(), fixed_stream.str());
  }
}

}  // namespace
