// Arbitrary bytes through the matrix reader, matrix after matrix, as the
// catalogue pass calls it.  Beyond the sanitizers' findings it checks the
// reader's promises: no exception leaves it, a failed read gives no matrix
// and leaves the stream failed at the end of the input, and what the writer
// prints at full precision reads back as the same matrix.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "matrix_text.h"

namespace {

using fuzz_support::require;
using spectral::catalogue::matrix_read;
using spectral::catalogue::read_matrix;
using spectral::matrix::symmetric_matrix;

// The upper triangle and diagonal, which is all that operator() reaches.
bool same_matrix(const symmetric_matrix& a, const symmetric_matrix& b) {
  if (a.order() != b.order()) return false;
  for (int i = 1; i <= a.order(); ++i) {
    for (int j = i; j <= a.order(); ++j) {
      const long double x = a(i, j);
      const long double y = b(i, j);
      if (std::memcmp(&x, &y, 10) != 0) return false;  // -0 and +0 differ here
    }
  }
  return true;
}

void check_round_trip(const symmetric_matrix& m) {
  std::ostringstream text;
  text.precision(21);  // enough digits for every extended value
  spectral::catalogue::write_matrix(text, m);
  std::istringstream again(text.str());
  const matrix_read back = read_matrix(again);
  require(back.result == matrix_read::status::complete, "the writer's text of a matrix read does not read back");
  require(same_matrix(m, *back.matrix), "the writer's text reads back as another matrix");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (;;) {
    const matrix_read got = read_matrix(in);
    if (got.result == matrix_read::status::input_ended) {
      require(!got.matrix, "a matrix cut off by the end of the input was returned");
      require(in.fail(), "the stream is not failed after the end of the input");
      break;
    }
    if (got.result == matrix_read::status::bad_number) {
      require(!got.matrix, "a matrix with an unreadable number was returned");
      break;
    }
    require(got.matrix && got.matrix->order() >= 1, "the reader made a matrix of order 0");
    check_round_trip(*got.matrix);
  }
  return 0;
}
