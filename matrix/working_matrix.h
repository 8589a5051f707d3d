// The working matrix of one Jacobi spectrum: an order x order row-major
// block of which the rotations use the diagonal and the upper triangle.
// Orders up to inline_order (the most a catalogue graph has) are held in the
// object itself, on the caller's stack, so that a spectrum of a graph makes
// no allocation for it; larger orders take one heap block.
#ifndef SPECTRAL_MATRIX_WORKING_MATRIX_H
#define SPECTRAL_MATRIX_WORKING_MATRIX_H

#include <cstddef>
#include <vector>

namespace spectral::matrix {

class working_matrix {
 public:
  static constexpr int inline_order = 32;

  explicit working_matrix(int order) : n_(order) {
    if (order > inline_order) {
      heap_.resize(static_cast<std::size_t>(order) * order);
      elements_ = heap_.data();
    } else {
      elements_ = inline_;
    }
  }
  // elements_ may point into the object itself.
  working_matrix(const working_matrix&) = delete;
  working_matrix& operator=(const working_matrix&) = delete;

  int order() const { return n_; }
  long double* row(int p) { return elements_ + static_cast<std::ptrdiff_t>(p) * n_; }
  const long double* row(int p) const { return elements_ + static_cast<std::ptrdiff_t>(p) * n_; }

 private:
  int n_;
  long double* elements_;
  std::vector<long double> heap_;
  // Left uninitialised: every element the method reads is copied in first.
  long double inline_[inline_order * inline_order];
};

}  // namespace spectral::matrix

#endif
