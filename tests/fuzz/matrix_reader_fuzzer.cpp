// Arbitrary bytes through the matrix reader, matrix after matrix, as the
// catalogue pass calls it.  Beyond the sanitizers' findings it checks the
// reader's promises: only its two exceptions leave it, a failed read leaves
// the matrix exactly as it was, and what the writer prints at full
// precision reads back as the same matrix.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "jacobi.h"

namespace {

using fuzz_support::require;

// The upper triangle and diagonal, which is all that operator() reaches.
bool same_matrix(symmetric_matrix& a, symmetric_matrix& b) {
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

void check_round_trip(symmetric_matrix& m) {
  std::ostringstream text;
  text.precision(21);  // enough digits for every extended value
  text << m;
  std::istringstream again(text.str());
  symmetric_matrix back(1, 0.0L);
  try {
    again >> back;
  } catch (...) {
    fuzz_support::fail("the writer's text of a matrix read does not read back");
  }
  require(same_matrix(m, back), "the writer's text reads back as another matrix");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  symmetric_matrix m(1, 0.0L);
  for (;;) {
    symmetric_matrix before(m);
    try {
      in >> m;
    } catch (const char* text) {
      require(std::strcmp(text, "Unexpected end of file") == 0, "the reader threw an unknown text");
      require(same_matrix(m, before), "a matrix cut off by the end of the input changed the matrix");
      require(in.fail(), "the stream is not failed after \"Unexpected end of file\"");
      break;
    } catch (const matrix_format_error&) {
      require(same_matrix(m, before), "an unreadable number changed the matrix");
      break;
    }
    require(m.order() >= 1, "the reader made a matrix of order 0");
    check_round_trip(m);
  }
  return 0;
}
