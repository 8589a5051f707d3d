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

#include "matrix_text.h"
#include "number_text.h"

namespace spectral::catalogue {

namespace {

// A number the standard extraction cannot read, with the text found.
struct unreadable_number {
  std::string text;
};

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
  throw unreadable_number{taken};
}

// Extracts one long double starting at the current character, taking the
// same characters the standard extraction takes.  Throws unreadable_number
// (caught in read_matrix) when they do not form a finite number.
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

// How a scan of the first row ended.
enum class scan_end { number, line_end, input_end };

// Scans the first row for its next number, setting x when it finds one.
// Characters that cannot begin a number are separators.
scan_end new_number(std::istream& stream, std::streambuf& in, long double& x) {
  for (;;) {
    const int c = in.sbumpc();
    if (c == end_of_input) return scan_end::input_end;
    if (c == '\n') return scan_end::line_end;
    if (starts_number(c)) {
      in.sungetc();
      x = extract_number(stream, in);
      return scan_end::number;
    }
  }
}

matrix_read input_ended(std::istream& stream) {
  stream.setstate(std::ios_base::eofbit | std::ios_base::failbit);
  return matrix_read{matrix_read::status::input_ended, {}, std::nullopt};
}

}  // namespace

matrix_read read_matrix(std::istream& stream) {
  std::streambuf* buffer = stream.rdbuf();
  if (buffer == nullptr || !stream.good()) return input_ended(stream);
  std::streambuf& in = *buffer;
  try {
    // The first row: skip lines without numbers, then take every number up
    // to the line end that follows the first one.
    std::vector<long double> values;
    long double x = 0.0L;
    for (scan_end end; (end = new_number(stream, in, x)) != scan_end::number;) {
      if (end == scan_end::input_end) return input_ended(stream);
    }
    values.push_back(x);
    scan_end end;
    while ((end = new_number(stream, in, x)) == scan_end::number) values.push_back(x);
    if (end == scan_end::input_end) return input_ended(stream);

    // Rows 2 ... n: n (n - 1) numbers separated by any whitespace.  They are
    // gathered before any matrix is made, so memory follows the input that
    // is really there and a cut-off matrix is never stored.
    const std::size_t order = values.size();
    if (order > 46340) {
      return matrix_read{matrix_read::status::bad_number, "a first row of " + std::to_string(order) + " numbers",
                         std::nullopt};
    }
    const std::size_t count = order * order;
    while (values.size() < count) {
      int c = in.sgetc();
      while (c != end_of_input && std::isspace(c)) c = in.snextc();
      if (c == end_of_input) return input_ended(stream);
      values.push_back(extract_number(stream, in));
    }
    return matrix_read{matrix_read::status::complete, {}, matrix::symmetric_matrix(static_cast<int>(order), values)};
  } catch (const unreadable_number& bad) {
    return matrix_read{matrix_read::status::bad_number, bad.text, std::nullopt};
  }
}

void write_matrix(std::ostream& out, const matrix::symmetric_matrix& m) {
  const int n = m.order();
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      console::write_number(out, m(i, j));
      out.put(' ');
    }
    out.put('\n');
  }
}

void write_values(std::ostream& out, const std::vector<long double>& values) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0) out.put(' ');
    console::write_number(out, values[k]);
  }
}

}  // namespace spectral::catalogue
