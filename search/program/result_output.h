// Where the program's results go: standard output, a file given by
// --output, or nowhere (every rank of a split run but rank 0).
#ifndef SPECTRAL_SEARCH_PROGRAM_RESULT_OUTPUT_H
#define SPECTRAL_SEARCH_PROGRAM_RESULT_OUTPUT_H

#include <memory>
#include <string>

#include "replaced_file.h"

namespace spectral::search {

// The results through one large buffer; close() reports a failed write.
// Into a file, they replace it only once all are written (files/
// replaced_file.h): a run that fails leaves an earlier file as it was.
class result_output {
 public:
  // Rank 0 of a split run writes the results (`writing`); every other rank
  // is given a result_output that discards them.  `file` empty: standard
  // output; else the file, its temporary made at once.
  explicit result_output(bool writing = true, const std::string& file = "");
  void write(const std::string& text);
  // False on every rank but rank 0 of a split run.
  bool writing() const { return writing_; }
  // Throws spectral::error when anything written could not be.
  void close();

 private:
  void flush();

  std::string buffer_;
  bool writing_;
  bool failed_ = false;
  std::unique_ptr<files::replaced_file> file_;  // none: standard output
};

}  // namespace spectral::search

#endif
