#include "arithmetic/char_poly.h"

#include <gmpxx.h>

#include <algorithm>
#include <array>

#include "error.h"

namespace spectral::search {

namespace {

__extension__ typedef __int128 int128;
__extension__ typedef unsigned __int128 uint128;

struct overflow {};

// Checked arithmetic on a built-in integer type: an overflow throws.
template <typename T>
struct checked {
  static T add(T a, T b) {
    T r;
    if (__builtin_add_overflow(a, b, &r)) throw overflow{};
    return r;
  }
  static T sub(T a, T b) {
    T r;
    if (__builtin_sub_overflow(a, b, &r)) throw overflow{};
    return r;
  }
  static T mul(T a, T b) {
    T r;
    if (__builtin_mul_overflow(a, b, &r)) throw overflow{};
    return r;
  }
  static T from(int v) { return static_cast<T>(v); }
};

template <>
struct checked<mpz_class> {
  static mpz_class add(const mpz_class& a, const mpz_class& b) { return a + b; }
  static mpz_class sub(const mpz_class& a, const mpz_class& b) { return a - b; }
  static mpz_class mul(const mpz_class& a, const mpz_class& b) { return a * b; }
  static mpz_class from(int v) { return mpz_class(v); }
};

// The integer matrix M of the graph, row-major, order n.
std::vector<int> integer_matrix(const graph& g, matrix_kind kind) {
  const int n = g.order;
  std::vector<int> m(static_cast<std::size_t>(n) * n, 0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) m[static_cast<std::size_t>(i) * n + j] = matrix_element(g, kind, i, j);
  }
  return m;
}

// Berkowitz: with M_r the leading r x r block, a = M(r, r), R and C the
// row and column beside M_r, the polynomial of M_{r+1} is T p_r where T is
// the lower-triangular Toeplitz matrix whose first column is
//   1, -a, -R C, -R M_r C, ..., -R M_r^{r-1} C.
// Coefficients are kept from x^r down to x^0.
template <typename T>
std::vector<T> berkowitz(const std::vector<int>& m, int n) {
  using ops = checked<T>;
  std::vector<T> p{ops::from(1)};
  std::vector<T> v(static_cast<std::size_t>(n));
  std::vector<T> w(static_cast<std::size_t>(n));
  std::vector<T> column(static_cast<std::size_t>(n) + 2);
  for (int r = 0; r < n; ++r) {
    const auto at = [&](int i, int j) { return m[static_cast<std::size_t>(i) * n + j]; };
    column[0] = ops::from(1);
    column[1] = ops::from(-at(r, r));
    for (int i = 0; i < r; ++i) v[i] = ops::from(at(i, r));
    for (int k = 0; k < r; ++k) {
      // column[k + 2] = -(R M_r^k C); v holds M_r^k C.
      T dot = ops::from(0);
      for (int i = 0; i < r; ++i) {
        const int rv = at(r, i);
        if (rv == 1) {
          dot = ops::add(dot, v[i]);
        } else if (rv == -1) {
          dot = ops::sub(dot, v[i]);
        } else if (rv != 0) {
          dot = ops::add(dot, ops::mul(ops::from(rv), v[i]));
        }
      }
      column[k + 2] = ops::sub(ops::from(0), dot);
      if (k + 1 < r) {
        for (int i = 0; i < r; ++i) {
          T s = ops::from(0);
          for (int j = 0; j < r; ++j) {
            const int e = at(i, j);
            if (e == 1) {
              s = ops::add(s, v[j]);
            } else if (e == -1) {
              s = ops::sub(s, v[j]);
            } else if (e != 0) {
              s = ops::add(s, ops::mul(ops::from(e), v[j]));
            }
          }
          w[i] = s;
        }
        std::swap(v, w);
      }
    }
    std::vector<T> next(static_cast<std::size_t>(r) + 2, ops::from(0));
    for (int i = 0; i <= r + 1; ++i) {
      T s = ops::from(0);
      for (int j = std::max(0, i - (r + 1)); j <= std::min(i, r); ++j) {
        // T(i, j) = column[i - j]; p has r + 1 coefficients.
        s = ops::add(s, ops::mul(column[static_cast<std::size_t>(i - j)], p[static_cast<std::size_t>(j)]));
      }
      next[static_cast<std::size_t>(i)] = s;
    }
    p = std::move(next);
  }
  return p;
}

// Berkowitz over 64-bit integers without a check on each operation, for
// matrices of order at most bounded_order whose (2 s)^n stays below 2^62,
// s the largest absolute row sum.  That bound holds every value the method
// forms: with v_k = M_r^k C, |v_k| <= s^(k+1) and each partial sum of
// M_r v_k or R v_k is at most s^(k+2) <= s^n; the Toeplitz column has
// |column[t]| <= s^t; p_r's coefficient of x^(r-j) is a sum of C(r, j)
// principal j x j minors, each at most s^j in magnitude (a determinant is at
// most the product of its rows' 1-norms), so every product column[i-j] p[j]
// is at most C(r, j) s^i and every partial sum at most 2^r s^i <= (2 s)^n.
// The result is then the exact polynomial, the same as the checked route's.
constexpr int bounded_order = 16;

bool fits_bounded(const graph& g, matrix_kind kind, std::int64_t (&m)[bounded_order][bounded_order]) {
  const int n = g.order;
  if (n > bounded_order) return false;
  std::int64_t s = 1;
  for (int i = 0; i < n; ++i) {
    std::int64_t row = 0;
    for (int j = 0; j < n; ++j) {
      m[i][j] = matrix_element(g, kind, i, j);
      row += m[i][j] < 0 ? -m[i][j] : m[i][j];
    }
    s = std::max(s, row);
  }
  std::int64_t power = 1;
  for (int k = 0; k < n; ++k) {
    if (__builtin_mul_overflow(power, 2 * s, &power) || power > (std::int64_t{1} << 62)) return false;
  }
  return true;
}

// p receives the n + 1 coefficients from x^n down to x^0.
void berkowitz_bounded(const std::int64_t (&m)[bounded_order][bounded_order], int n, std::vector<std::int64_t>& p) {
  std::int64_t poly[bounded_order + 1] = {1};
  std::int64_t next[bounded_order + 1];
  std::int64_t column[bounded_order + 2];
  std::int64_t v[bounded_order];
  std::int64_t w[bounded_order];
  for (int r = 0; r < n; ++r) {
    column[0] = 1;
    column[1] = -m[r][r];
    for (int i = 0; i < r; ++i) v[i] = m[i][r];
    for (int k = 0; k < r; ++k) {
      std::int64_t dot = 0;
      for (int i = 0; i < r; ++i) dot += m[r][i] * v[i];
      column[k + 2] = -dot;
      if (k + 1 < r) {
        for (int i = 0; i < r; ++i) {
          std::int64_t sum = 0;
          for (int j = 0; j < r; ++j) sum += m[i][j] * v[j];
          w[i] = sum;
        }
        std::copy(w, w + r, v);
      }
    }
    for (int i = 0; i <= r + 1; ++i) {
      std::int64_t sum = 0;
      for (int j = std::max(0, i - (r + 1)); j <= std::min(i, r); ++j) sum += column[i - j] * poly[j];
      next[i] = sum;
    }
    std::copy(next, next + r + 2, poly);
  }
  p.assign(poly, poly + n + 1);
}

void put_magnitude(bool negative, const unsigned char* bytes, std::size_t length, std::vector<unsigned char>& out) {
  while (length > 0 && bytes[length - 1] == 0) --length;
  out.push_back(static_cast<unsigned char>(2 * length + (negative && length > 0 ? 1 : 0)));
  out.insert(out.end(), bytes, bytes + length);
}

template <typename T>
void put_coefficient(T c, std::vector<unsigned char>& out) {
  using U = std::conditional_t<sizeof(T) == 8, std::uint64_t, uint128>;
  const bool negative = c < 0;
  U magnitude = negative ? U(0) - static_cast<U>(c) : static_cast<U>(c);
  std::array<unsigned char, 16> bytes{};
  for (std::size_t k = 0; k < sizeof(T); ++k) {
    bytes[k] = static_cast<unsigned char>(magnitude & 0xff);
    magnitude >>= 8;
  }
  put_magnitude(negative, bytes.data(), sizeof(T), out);
}

void put_coefficient(const mpz_class& c, std::vector<unsigned char>& out) {
  const std::size_t size = (mpz_sizeinbase(c.get_mpz_t(), 2) + 7) / 8;
  std::vector<unsigned char> bytes(size + 1, 0);
  std::size_t written = 0;
  mpz_export(bytes.data(), &written, -1, 1, -1, 0, c.get_mpz_t());
  if (written > 127) throw error::failure("a polynomial coefficient too long for its key");
  put_magnitude(sgn(c) < 0, bytes.data(), written, out);
}

template <typename T>
void put_key(const std::vector<T>& p, int order, std::vector<unsigned char>& out) {
  out.push_back(static_cast<unsigned char>(order));
  for (const T& c : p) put_coefficient(c, out);
}

}  // namespace

poly_arithmetic append_poly_key_from(const graph& g, matrix_kind kind, poly_arithmetic first,
                                     std::vector<unsigned char>& out) {
  if (first == poly_arithmetic::bounded_int64) {
    std::int64_t small[bounded_order][bounded_order];
    if (fits_bounded(g, kind, small)) {
      std::vector<std::int64_t> p;
      berkowitz_bounded(small, g.order, p);
      put_key(p, g.order, out);
      return poly_arithmetic::bounded_int64;
    }
    first = poly_arithmetic::int64;
  }
  const std::vector<int> m = integer_matrix(g, kind);
  if (first == poly_arithmetic::int64) {
    try {
      put_key(berkowitz<std::int64_t>(m, g.order), g.order, out);
      return poly_arithmetic::int64;
    } catch (const overflow&) {
    }
  }
  if (first != poly_arithmetic::gmp) {
    try {
      put_key(berkowitz<int128>(m, g.order), g.order, out);
      return poly_arithmetic::int128;
    } catch (const overflow&) {
    }
  }
  put_key(berkowitz<mpz_class>(m, g.order), g.order, out);
  return poly_arithmetic::gmp;
}

poly_arithmetic append_poly_key(const graph& g, matrix_kind kind, std::vector<unsigned char>& out) {
  return append_poly_key_from(g, kind, poly_arithmetic::bounded_int64, out);
}

std::vector<std::string> poly_coefficients(const unsigned char* key, std::size_t length) {
  std::vector<std::string> result;
  std::size_t at = 1;
  while (at < length) {
    const std::size_t bytes = key[at] / 2;
    const bool negative = (key[at] & 1) != 0;
    mpz_class c;
    mpz_import(c.get_mpz_t(), bytes, -1, 1, -1, 0, key + at + 1);
    if (negative) c = -c;
    result.push_back(c.get_str());
    at += 1 + bytes;
  }
  return result;
}

std::vector<std::string> characteristic_polynomial(const graph& g, matrix_kind kind) {
  std::vector<unsigned char> key;
  append_poly_key(g, kind, key);
  return poly_coefficients(key.data(), key.size());
}

}  // namespace spectral::search
