// The matrix text format of catalogues and reports.
#ifndef SPECTRAL_CATALOGUE_MATRIX_TEXT_H
#define SPECTRAL_CATALOGUE_MATRIX_TEXT_H

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "matrix.h"

namespace spectral::catalogue {

// What reading one matrix gave.
struct matrix_read {
  enum class status {
    complete,     // `matrix` holds it
    input_ended,  // the input ended before the matrix was complete
    bad_number,   // a number that cannot be read; `text_found` shows it
  };
  status result;
  std::string text_found;
  std::optional<matrix::symmetric_matrix> matrix;
};

// Reads one matrix in the catalogue's text format.  The first line holding a
// number fixes the order n; the other rows follow as n (n - 1) numbers
// separated by any whitespace.  On success the stream is left right behind
// the last number.  Numbers are read as the standard extraction of a long
// double reads them; one outside the range of long double is a bad number.
matrix_read read_matrix(std::istream& in);

// Writes each row as its n elements in the report number format, each
// followed by one blank, then "\n".
void write_matrix(std::ostream& out, const matrix::symmetric_matrix& m);
// The values separated by one blank, no line end.
void write_values(std::ostream& out, const std::vector<long double>& values);

}  // namespace spectral::catalogue

#endif
