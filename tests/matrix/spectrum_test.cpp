// spectrum: known spectra bit for bit, the rounding to 12 decimals through
// double, the order of the results and the untouched input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "matrix_support.h"

using namespace matrix_test;

namespace {

// The rounding of every eigenvalue: scaled by 10^12, through double, half
// away from zero, back to extended and divided by 10^12.
long double round12(long double v) { return static_cast<long double>(std::round(static_cast<double>(v * 1e12L))) / 1e12L; }

struct spectrum_case {
  std::string name;
  std::string text;
  // Decimal texts of the expected values, compared bit for bit with their
  // strtold.  "+0" and "-0" fix the sign of a zero; "0" leaves it open.
  std::vector<std::string> expected;
};

std::vector<spectrum_case> spectrum_cases() {
  const edge_list petersen = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}, {1, 6},  {2, 7},
                              {3, 8}, {4, 9}, {5, 10}, {6, 8}, {8, 10}, {10, 7}, {7, 9}, {9, 6}};
  symmetric_matrix petersen_matrix = adjacency(10, petersen);
  symmetric_matrix path = adjacency(3, path_edges(3));
  return {
      {"order 1", "5\n", {"5"}},
      {"order 1, rounded", "-1.41421356237309504880\n", {"-1.414213562373"}},
      {"diagonal", "3 0\n0 -1\n", {"-1", "3"}},
      {"zero matrix", "0 0 0\n0 0 0\n0 0 0\n", {"+0", "+0", "+0"}},
      {"zeros keep their diagonal order", "0 0\n0 -0\n", {"+0", "-0"}},
      {"negative zero first", "-0 0\n0 0\n", {"-0", "+0"}},
      {"tiny negatives round to -0", "-1e-13 0 0\n0 0 0\n0 0 -4e-13\n", {"-0", "+0", "-0"}},
      {"all ones of order 2", "1 1\n1 1\n", {"-0", "2"}},
      {"lower triangle unseen", "2 1\n100 2\n", {"1", "3"}},
      {"path of order 3", write(path), {"-1.414213562373", "0", "1.414213562373"}},
      {"Laplacian of the triangle", "2 -1 -1\n-1 2 -1\n-1 -1 2\n", {"0", "3", "3"}},
      {"Petersen graph", write(petersen_matrix), {"-2", "-2", "-2", "-2", "1", "1", "1", "1", "1", "3"}},
  };
}

TEST(Spectrum, KnownSpectraBitForBit) {
  for (const spectrum_case& c : spectrum_cases()) {
    const std::vector<long double> got = spectrum(parse(c.text));
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t k = 0; k < got.size(); ++k) {
      const std::string& want = c.expected[k];
      const long double value = std::strtold(want.c_str(), nullptr);
      if (want == "0") {
        EXPECT_EQ(got[k], 0.0L) << c.name << ", position " << k;
      } else {
        EXPECT_EQ(bits(got[k]), bits(value)) << c.name << ", position " << k;
      }
      // Each result is already on the rounding grid.
      EXPECT_EQ(bits(round12(got[k])), bits(got[k])) << c.name << ", position " << k;
    }
  }
}

struct rounding_case {
  long double value;
  const char* expected;  // decimal text of the result, or null for none
  bool fine_grid;        // whether the result is the nearest multiple of 10^-12
};

const rounding_case rounding_cases[] = {
    {2.5e-12L, "3e-12", true},
    {-2.5e-12L, "-3e-12", true},
    {0.5e-12L, "1e-12", true},  // half away from zero, not to even
    {-0.5e-12L, "-1e-12", true},
    {0.4e-12L, "+0", true},
    {-0.4e-12L, "-0", true},
    {1.0000000000004L, "1", true},
    {-7.0000000000005L, "-7.000000000001", true},
    {9000.000000000001L, "9000.000000000001", true},
    // From 2^53 / 10^12 = 9007.199... on, the scaled value is a double on a
    // grid coarser than 1.
    {10000.000000000101L, "10000.0000000001", false},
    {-12345.678901234567L, "-12345.678901234568", false},
};

TEST(Spectrum, RoundsToTwelveDecimalsThroughDouble) {
  for (const rounding_case& c : rounding_cases) {
    const std::vector<long double> got = spectrum(symmetric_matrix(1, c.value));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(bits(got[0]), bits(round12(c.value))) << bits(c.value);
    EXPECT_EQ(bits(got[0]), bits(std::strtold(c.expected, nullptr))) << bits(c.value);
    const long double nearest = std::round(c.value * 1e12L) / 1e12L;
    EXPECT_EQ(got[0] == nearest, c.fine_grid) << bits(c.value) << " nearest " << bits(nearest);
  }
}

TEST(Spectrum, AscendingAndLeavesTheMatrixAlone) {
  symmetric_matrix m = parse(
      "4 -1 2 0.5 3\n"
      "9 -2 1 0 -1\n"
      "9 9 7 2.25 1\n"
      "9 9 9 0 -3\n"
      "9 9 9 9 -5\n");
  const std::vector<std::string> before = patterns(stored(m));
  const std::vector<long double> got = spectrum(m);
  EXPECT_EQ(got.size(), 5u);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  EXPECT_EQ(patterns(stored(m)), before);
  EXPECT_EQ(patterns(spectrum(m)), patterns(got));  // nothing kept between calls
}

TEST(Spectrum, FactorIsExactlyTenToTheTwelfth) {
  EXPECT_EQ(bits(symmetric_matrix::factor), bits(1e12L));
}

}  // namespace
