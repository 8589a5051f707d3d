// The matrix text format: the reader that takes a matrix from a catalogue
// and the writer that puts one into a report.
//
// The reader works on the stream's buffer directly, one character at a
// time, and extracts numbers the way the standard formatted extraction of a
// long double does: an optional sign, digits with at most one decimal point,
// an optional exponent with its own sign, converted by strtold.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "jacobi.h"
#include "number_text.h"

namespace {

// Set by new_number: true when it stopped at a line end, false at the end of
// the input.
bool new_line = false;

constexpr int end_of_input = std::char_traits<char>::eof();
constexpr std::size_t longest_text_shown = 40;

bool starts_number(int c) { return c == '-' || c == '.' || (c >= '0' && c <= '9'); }

// What a failed number looked like: the characters taken so far and the rest
// of the word they belong to, cut to a readable length.
[[noreturn]] void throw_unreadable(std::streambuf& in, std::string taken) {
  for (int c = in.sgetc(); c != end_of_input && !std::isspace(c) && taken.size() < longest_text_shown;
       c = in.snextc()) {
    taken.push_back(static_cast<char>(c));
  }
  if (taken.size() >= longest_text_shown) taken += "...";
  throw matrix_format_error(taken);
}

// Extracts one long double starting at the current character, taking the
// same characters the standard extraction takes.  Throws
// matrix_format_error when they do not form a finite number.
long double extract_number(std::istream& stream, std::streambuf& in) {
  std::string token;
  int c = in.sgetc();
  if (c == '+' || c == '-') {
    token.push_back(static_cast<char>(c));
    c = in.snextc();
  }
  bool mantissa = false;
  bool decimal_point = false;
  bool exponent = false;
  while (c != end_of_input) {
    if (c >= '0' && c <= '9') {
      mantissa = true;
    } else if (c == '.' && !decimal_point && !exponent) {
      decimal_point = true;
    } else if ((c == 'e' || c == 'E') && !exponent && mantissa) {
      exponent = true;
      token.push_back('e');
      c = in.snextc();
      if (c == '+' || c == '-') {
        token.push_back(static_cast<char>(c));
        c = in.snextc();
      }
      continue;
    } else {
      break;
    }
    token.push_back(static_cast<char>(c));
    c = in.snextc();
  }
  if (c == end_of_input) stream.setstate(std::ios_base::eofbit);
  char* end = nullptr;
  const long double value = std::strtold(token.c_str(), &end);
  if (token.empty() || end != token.c_str() + token.size() || !std::isfinite(value)) {
    throw_unreadable(in, token);
  }
  return value;
}

// Scans the first row for its next number.  Returns true with x set when it
// finds one; false at a line end (new_line true) or at the end of the input
// (new_line false).  Characters that cannot begin a number are separators.
bool new_number(std::istream& stream, std::streambuf& in, long double& x) {
  for (;;) {
    const int c = in.sbumpc();
    if (c == end_of_input) {
      new_line = false;
      return false;
    }
    if (c == '\n') {
      new_line = true;
      return false;
    }
    if (starts_number(c)) {
      in.sungetc();
      x = extract_number(stream, in);
      return true;
    }
  }
}

[[noreturn]] void throw_end_of_file(std::istream& stream) {
  stream.setstate(std::ios_base::eofbit | std::ios_base::failbit);
  throw "Unexpected end of file";
}

}  // namespace

std::istream& operator>>(std::istream& stream, symmetric_matrix& m) {
  std::streambuf* buffer = stream.rdbuf();
  if (buffer == nullptr || !stream.good()) throw_end_of_file(stream);
  std::streambuf& in = *buffer;

  // The first row: skip lines without numbers, then take every number up to
  // the line end that follows the first one.
  std::vector<long double> values;
  long double x = 0.0L;
  while (!new_number(stream, in, x)) {
    if (!new_line) throw_end_of_file(stream);
  }
  values.push_back(x);
  while (new_number(stream, in, x)) values.push_back(x);
  if (!new_line) throw_end_of_file(stream);

  // Rows 2 ... n: n (n - 1) numbers separated by any whitespace.  They are
  // gathered before the matrix is touched, so memory follows the input that
  // is really there and a cut-off matrix is never stored.
  const std::size_t order = values.size();
  if (order > 46340) throw matrix_format_error("a first row of " + std::to_string(order) + " numbers");
  const std::size_t count = order * order;
  while (values.size() < count) {
    int c = in.sgetc();
    while (c != end_of_input && std::isspace(c)) c = in.snextc();
    if (c == end_of_input) throw_end_of_file(stream);
    values.push_back(extract_number(stream, in));
  }

  m.release();
  m.allocate(static_cast<int>(order));
  for (std::size_t k = 0; k < count; ++k) m.rows[0][k] = values[k];
  return stream;
}

std::ostream& operator<<(std::ostream& out, symmetric_matrix& m) {
  const int n = m.order();
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      writeNumber(out, m(i, j));
      out.put(' ');
    }
    out.put('\n');
  }
  return out;
}
