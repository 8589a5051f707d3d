// The reader: the first row fixes the order, later rows are free-form, and a
// cut-off matrix or an unreadable number leaves the target untouched.
#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "matrix_support.h"

using namespace matrix_test;

namespace {

// Reads straight from the stream buffer, so spaces, carriage returns and line feeds stay in the
// result. It clears the state flags as well, so eof and fail have to be checked before this call.
std::string rest_of(std::istream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A target whose lower triangle differs from its upper one, so that any
// write to it shows.
symmetric_matrix target() { return parse("1 2 3\n4 5 6\n7 8 9\n"); }

// One read that must succeed: the text that goes in, then the order, the elements and the unread
// remainder that must come out.
struct read_case {
  const char* name;
  const char* text;
  int order;
  std::vector<long double> elements;  // the whole stored block, row order
  const char* rest;                   // what the stream still holds
};

// In "1 2 3\n4 5\n6 7 8 9 10\n11\n" the first row has three numbers, so the order is 3 and six
// more are taken wherever the lines break: 4 to 9. Reading stops right behind the 9, which leaves
// " 10\n11\n". The line feed ending the first row is consumed, the one after the last number is
// not; that is why order 1 leaves "7 8\n" without a leading line feed.
const read_case read_cases[] = {
    {"commas separate the first row", "0,1,1\n1 0 1\n1 1 0\n", 3, {0, 1, 1, 1, 0, 1, 1, 1, 0}, "\n"},
    {"plus signs are separators", "+1 +0\n2 3\n", 2, {1, 0, 2, 3}, "\n"},
    {"lines without numbers come first", "\n  \t\nnone here, +\n\n1 2\n3 4\n", 2, {1, 2, 3, 4}, "\n"},
    {"line ends mean nothing after the first row", "0 1 1\n1 0\n1 1\n1 0\n", 3, {0, 1, 1, 1, 0, 1, 1, 1, 0}, "\n"},
    {"short row completed from the next line", "1 2 3\n4 5\n6 7 8 9 10\n11\n", 3, {1, 2, 3, 4, 5, 6, 7, 8, 9},
     " 10\n11\n"},
    {"one row with its line feed", "5\n7 8\n", 1, {5}, "7 8\n"},
    {"CRLF line ends", "0 1\r\n1 0\r\n", 2, {0, 1, 1, 0}, "\r\n"},
    {"CRLF before the first row", "\r\n\r\n2, 3\r\n4\r\n5 6", 2, {2, 3, 4, 5}, " 6"},
    {"exponents and bare decimal points", "1e+5.5;-.5x2E-1\n5 6 7 8\n9 10 11 12\n13 14 15 16\n", 4,
     {1e5L, 0.5L, -0.5L, 0.2L, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, "\n"},
    {"a carriage return alone separates", "1 2\r3\n4 5 6\r7 8 9\r", 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "\r"},
    {"lower triangle as read, last number at the end", "1 2\n3 4", 2, {1, 2, 3, 4}, ""},
};

TEST(MatrixReader, ReadsTheCatalogueFormat) {
  for (const read_case& c : read_cases) {
    std::istringstream in(c.text);
    symmetric_matrix m = target();
    ASSERT_EQ(read_into(in, m), matrix_read::status::complete) << c.name;
    ASSERT_EQ(m.order(), c.order) << c.name;
    // Comparing bit patterns tells -0 from +0, and taking the whole block shows that the lower
    // triangle holds what was read, not a mirror of the upper one.
    EXPECT_EQ(patterns(stored(m)), patterns(c.elements)) << c.name;
    // End of input is met only when the last number touches the end of the text, as in "1 2\n3 4";
    // any character behind it stops the number first.
    EXPECT_EQ(in.eof(), *c.rest == '\0') << c.name;
    EXPECT_FALSE(in.fail()) << c.name;
    EXPECT_EQ(rest_of(in), c.rest) << c.name;
  }
}

TEST(MatrixReader, ReadsSuccessiveMatricesFromOneStream) {
  std::istringstream in("0 1\n1 0\nno number here\n7\n");
  symmetric_matrix m(1, 0.0L);
  read_into(in, m);
  EXPECT_EQ(patterns(stored(m)), patterns({0, 1, 1, 0}));
  // The line feed left by the first matrix and the line without numbers are both skipped before
  // the row "7" sets order 1.
  read_into(in, m);
  EXPECT_EQ(patterns(stored(m)), patterns({7}));
  EXPECT_EQ(read_into(in, m), matrix_read::status::input_ended);
  EXPECT_EQ(patterns(stored(m)), patterns({7}));
}

// The input ends before the matrix is complete.
TEST(MatrixReader, CutOffMatrixIsInputEndedAndLeavesTheTargetUntouched) {
  // A first row counts only once its line has ended: "5" is cut off, although "5\n" would be a
  // matrix of order 1. Later rows are judged by count, so "1 2\n3" fails with three of four
  // numbers.
  const char* cases[] = {"", "\n\n   \n\r\n", "5", "1 2", "1 2\n", "1 2\n3", "1 2\n3\n\n", "0 1 1\n1 0 1", "0 1\r\n"};
  for (const char* text : cases) {
    std::istringstream in(text);
    symmetric_matrix m = target();
    const std::vector<std::string> before = patterns(stored(m));
    EXPECT_EQ(read_into(in, m), matrix_read::status::input_ended) << '"' << text << '"';
    EXPECT_EQ(m.order(), 3) << '"' << text << '"';
    EXPECT_EQ(patterns(stored(m)), before) << '"' << text << '"';
    // A complete matrix ending at the last character sets eof alone; a cut-off one must also set
    // fail.
    EXPECT_TRUE(in.fail()) << '"' << text << '"';
  }
}

struct unreadable_case {
  const char* text;
  const char* found;
};

// What separates numbers depends on the row. In the first row a comma or letter is skipped, so
// "1,-x" is faulted at "-x"; in a later row the comma itself is the fault and ",0" is reported. A
// number out of range, such as 1e99999, is unreadable and does not become infinity.
const unreadable_case unreadable_cases[] = {
    // in the first row
    {"-\n", "-"},
    {"1 . 2\n", "."},
    {"1 1e\n", "1e"},
    {"1 1e+ 2\n", "1e+"},
    {"1,-x\n", "-x"},
    {"1 1e99999\n", "1e99999"},
    {"-1e99999 1\n", "-1e99999"},
    // in a later row
    {"0 1\n1 -\n", "-"},
    {"0 1\n1 .\n", "."},
    {"0 1\n1 1e\n", "1e"},
    {"0 1\nabc 1\n", "abc"},
    {"0 1\n1,0\n", ",0"},
    {"0 1\n1 1e99999\n", "1e99999"},
    {"0 1\n1 nan\n", "nan"},
};

TEST(MatrixReader, UnreadableNumberReportsWhatWasFound) {
  for (const unreadable_case& c : unreadable_cases) {
    std::istringstream in(c.text);
    symmetric_matrix m = target();
    const std::vector<std::string> before = patterns(stored(m));
    // Called directly because read_into passes on only the status and drops the text found.
    const matrix_read got = read_matrix(in);
    EXPECT_EQ(got.result, matrix_read::status::bad_number) << '"' << c.text << '"';
    EXPECT_EQ(got.text_found, c.found) << '"' << c.text << '"';
    EXPECT_FALSE(got.matrix) << '"' << c.text << '"';
    EXPECT_EQ(m.order(), 3) << '"' << c.text << '"';
    EXPECT_EQ(patterns(stored(m)), before) << '"' << c.text << '"';
  }
}

// Every number is the value that the standard extraction of a long double
// gives, whether it stands in the first row or in a later one.
TEST(MatrixReader, ParsesNumbersAsTheStandardExtraction) {
  // Chosen for edges of the extended format: 18446744073709551617 is 2^64 + 1 and needs one bit
  // more than the 64-bit significand, 1e-4940 lies below the smallest normal value, and -0 must
  // keep its sign.
  const char* numbers[] = {"0.1",
                           "-2.5e-3",
                           "1e+5",
                           "1E5",
                           "123456789.123456789",
                           "007",
                           "-0",
                           "0.",
                           ".5",
                           "-.5e2",
                           "3.14159265358979323846264338327950288",
                           "1.0000000000000000000000000001",
                           "18446744073709551617",
                           "0.30000000000000000000271050543121376",
                           "1e-4940",
                           "1.18973149535723176e+4932",
                           "2.5e-12"};
  for (const char* s : numbers) {
    long double expected = 0.0L;
    std::istringstream standard(s);
    standard >> expected;
    ASSERT_FALSE(standard.fail()) << s;

    // The line feed is required: without it the row would be cut off and parse would return its
    // initial 1 by 1 zero matrix.
    symmetric_matrix first_row = parse(std::string(s) + "\n");
    EXPECT_EQ(bits(first_row(1, 1)), bits(expected)) << s;
    // Here the number is the fourth element, read after the order is fixed, so it takes the path
    // for later rows.
    symmetric_matrix later_row = parse("0 0\n0 " + std::string(s) + "\n");
    EXPECT_EQ(bits(later_row(2, 2)), bits(expected)) << s;
  }
}

}  // namespace
