/*
 * Turns a record into text and writes it out.
 */
#include "report_writer.h"


namespace spectral::runs {

void report_writer::line(const result_record& record) {
  // The least room line_format allows.
  char text[128];
  const std::size_t length = format_(record, text);
  file_.write(text, length);
}

}  // namespace spectral::runs
