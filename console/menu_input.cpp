/*
 * Reads menu answers from a stream and sorts each outcome into number, other text or end of input.
 */
#include "menu_input.h"

#include <cstdio>
#include <iostream>
#include <limits>

namespace spectral::console {

namespace {

template <typename T>
input_status read_value(std::istream& in, T& value) {
  if (in >> value) return input_status::number;
  if (in.eof()) return input_status::end_of_input;
  in.clear();
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  // Text on a last line without a line feed, such as "abc", also reaches the end here, but gcount
  // is 3, so it counts as not_a_number; the next read reports the end.
  return in.eof() && in.gcount() == 0 ? input_status::end_of_input : input_status::not_a_number;
}

}  // namespace

input_status read_integer(std::istream& in, std::int64_t& value) {
  long long v = 0;
  const input_status status = read_value(in, v);
  value = v;
  return status;
}

input_status read_extended(std::istream& in, long double& value) { return read_value(in, value); }

bool ask_menu_choice(const char* first_part, const char* second_part, std::int64_t& choice) {
  std::fputs(first_part, stdout);
  std::fputs(second_part, stdout);
  std::fflush(stdout);
  choice = 0;
  const input_status status = read_integer(std::cin, choice);
  // A failed extraction may still store a value: a number too large leaves the largest long long.
  if (status == input_status::not_a_number) choice = 0;
  return status != input_status::end_of_input;
}

}  // namespace spectral::console
