/*
 * Collects results in memory and passes them on in blocks of at least 1 MiB, with close writing
 * the remainder.
 */
#include "program/result_output.h"

#include <cstdio>

#include "error.h"

namespace spectral::search {

result_output::result_output(bool writing, const std::string& file) : writing_(writing) {
  if (!writing_) return;
  if (!file.empty()) file_ = std::make_unique<files::replaced_file>(file);
  buffer_.reserve(1 << 20);
}

void result_output::write(const std::string& text) {
  if (!writing_) return;
  buffer_ += text;
  if (buffer_.size() >= (1 << 20)) flush();
}

void result_output::flush() {
  // A short write to standard output is only noted here; later writes carry on, and close turns
  // the note into an exception.
  if (file_) {
    file_->write(buffer_.data(), buffer_.size());
  } else if (std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) {
    failed_ = true;
  }
  buffer_.clear();
}

void result_output::close() {
  if (!writing_) return;
  if (!buffer_.empty()) flush();
  // Without this commit the file's new contents do not replace the old.
  if (file_) {
    file_->commit();
    return;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) failed_ = true;
  if (failed_) {
    throw error::with_message(error_kind::file, "standard output", "writing the results to standard output failed");
  }
}

}  // namespace spectral::search
