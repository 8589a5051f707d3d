/*
 * Formats a result record as a text line in a local buffer and hands it to the report file in a
 * single write; distance lines carry a second graph number.
 */
#include "report_writer.h"

#include "number_text.h"

namespace {

std::size_t put_integer(char* at, std::int32_t value) {
  char digits[12];
  std::size_t count = 0;
  // Widened to 64 bits so that -2147483648 can be negated.
  std::int64_t v = value;
  const bool negative = v < 0;
  if (negative) v = -v;
  // Digits come out last first, and the do loop gives 0 its one digit.
  do {
    digits[count++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  std::size_t length = 0;
  if (negative) at[length++] = '-';
  while (count > 0) at[length++] = digits[--count];
  return length;
}

}  // namespace

void report_writer::line(const result_record& record) {
  char text[128];
  std::size_t length = put_integer(text, records::getInt32(record.bytes + records::first_graph_offset));
  if (kind_ == line_kind::distance) {
    text[length++] = ',';
    text[length++] = ' ';
    length += put_integer(text + length, records::getInt32(record.bytes + records::second_graph_offset));
  }
  text[length++] = ' ';
  text[length++] = ':';
  text[length++] = ' ';
  length += formatGeneral(recordKey(record), 12, text + length);
  text[length++] = '\n';
  file_.write(text, length);
}
