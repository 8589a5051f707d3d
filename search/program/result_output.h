// The buffered standard output the program's results go to.
#ifndef SPECTRAL_SEARCH_PROGRAM_RESULT_OUTPUT_H
#define SPECTRAL_SEARCH_PROGRAM_RESULT_OUTPUT_H

#include <string>

namespace spectral::search {

// Standard output through one large buffer; close() reports a failed write.
class result_output {
 public:
  // Rank 0 of a split run writes the results; every other rank is given a
  // result_output that discards them.
  explicit result_output(bool to_standard_output = true);
  void write(const std::string& text);
  // Throws spectral::error when anything written could not be.
  void close();

 private:
  std::string buffer_;
  bool writing_;
  bool failed_ = false;
};

}  // namespace spectral::search

#endif
