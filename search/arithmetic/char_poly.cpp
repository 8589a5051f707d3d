#include "arithmetic/char_poly.h"

#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <type_traits>

#include "arithmetic/bounded_poly.h"
#include "arithmetic/graph_matrices.h"
#include "byte_layout.h"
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

// Berkowitz divides nowhere, so it runs over the rationals as it stands:
// N's polynomial for degrees whose scale would not fit an int.
template <>
struct checked<mpq_class> {
  static mpq_class add(const mpq_class& a, const mpq_class& b) { return a + b; }
  static mpq_class sub(const mpq_class& a, const mpq_class& b) { return a - b; }
  static mpq_class mul(const mpq_class& a, const mpq_class& b) { return a * b; }
  static mpq_class from(const mpq_class& v) { return v; }
};

// Berkowitz: with M_r the leading r x r block, a = M(r, r), R and C the
// row and column beside M_r, the polynomial of M_{r+1} is T p_r where T is
// the lower-triangular Toeplitz matrix whose first column is
//   1, -a, -R C, -R M_r C, ..., -R M_r^{r-1} C.
// Coefficients are kept from x^r down to x^0.
template <typename T, typename E = int>
std::vector<T> berkowitz(const std::vector<E>& m, int n) {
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
        const auto rv = at(r, i);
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
            const auto e = at(i, j);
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

// put_key of a bounded polynomial, into a buffer first: each coefficient's
// 2 * length + sign byte, then its magnitude written as 8 little-endian
// bytes of which the next coefficient overwrites all past `length`.
void put_bounded_key(const bounded_poly& p, std::vector<unsigned char>& out) {
  unsigned char buffer[1 + (bounded_order + 1) * 9 + 8];
  buffer[0] = static_cast<unsigned char>(p.order);
  unsigned char* at = buffer + 1;
  for (int k = 0; k <= p.order; ++k) {
    const std::int64_t c = p.c[k];
    const std::uint64_t magnitude = c < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
    const int length = magnitude == 0 ? 0 : (71 - __builtin_clzll(magnitude)) / 8;
    at[0] = static_cast<unsigned char>(2 * length + (c < 0 ? 1 : 0));
    layout::put_uint64(at + 1, magnitude);
    at += 1 + length;
  }
  out.insert(out.end(), buffer, at);
}

// The polynomial of the integer matrix m of order n in the arithmetic
// `first` or, on overflow, the next wider; `finish` takes the coefficients
// (a std::vector of int64, int128 or mpz_class) from x^n down to x^0.
template <typename Finish>
poly_arithmetic integer_poly(const std::vector<int>& m, int n, poly_arithmetic first, const Finish& finish) {
  if (first == poly_arithmetic::bounded_int64) {
    bounded_poly p;
    if (bounded_matrix_poly(m, n, p)) {
      finish(std::vector<std::int64_t>(p.c, p.c + n + 1));
      return poly_arithmetic::bounded_int64;
    }
    first = poly_arithmetic::int64;
  }
  if (first == poly_arithmetic::int64) {
    try {
      finish(berkowitz<std::int64_t>(m, n));
      return poly_arithmetic::int64;
    } catch (const overflow&) {
    }
  }
  if (first != poly_arithmetic::gmp) {
    try {
      finish(berkowitz<int128>(m, n));
      return poly_arithmetic::int128;
    } catch (const overflow&) {
    }
  }
  finish(berkowitz<mpz_class>(m, n));
  return poly_arithmetic::gmp;
}

poly_arithmetic integer_key(const std::vector<int>& m, int n, poly_arithmetic first, std::vector<unsigned char>& out) {
  return integer_poly(m, n, first, [&](const auto& p) { put_key(p, n, out); });
}

mpz_class as_mpz(std::int64_t c) { return mpz_class(static_cast<long>(c)); }
mpz_class as_mpz(const mpz_class& c) { return c; }
mpz_class as_mpz(int128 c) {
  const bool negative = c < 0;
  uint128 magnitude = negative ? uint128(0) - static_cast<uint128>(c) : static_cast<uint128>(c);
  mpz_class high(static_cast<unsigned long>(magnitude >> 64));
  mpz_class r = high << 64;
  r += static_cast<unsigned long>(magnitude & ~std::uint64_t{0});
  return negative ? mpz_class(-r) : r;
}

// N's polynomial.  With D^+ the diagonal of 1/d(i) (0 for an isolated
// vertex), N = D^(1/2) (D^+ L) D^(-1/2) on the non-isolated vertices and
// N's rows and columns of isolated vertices are zero, as are those of D^+ L;
// so det(xI - N) = det(xI - D^+ L).  With l the least common multiple of the
// degrees, B = l D^+ L is an integer matrix and
//   det(xI - D^+ L) = l^(-n) det(l x I - B) = sum_k b_k l^(-k) x^(n-k)
// for B's coefficients b_k: the key holds each b_k / l^k as a reduced
// fraction, numerator then (positive) denominator, so equal keys are equal
// monic rational polynomials.
// b / l^k in lowest terms, numerator then denominator, in 128 bits when
// l^k fits there (almost always: l is a divisor of lcm(1..n-1)), else GMP.
template <typename T>
void put_reduced(const T& b, std::int64_t l, int k, std::vector<unsigned char>& out) {
  if constexpr (!std::is_same_v<T, mpz_class>) {
    int128 power = 1;
    bool fits = true;
    for (int j = 0; j < k && fits; ++j) fits = !__builtin_mul_overflow(power, static_cast<int128>(l), &power);
    if (fits) {
      const int128 num = b;
      uint128 x = num < 0 ? uint128(0) - static_cast<uint128>(num) : static_cast<uint128>(num);
      uint128 y = static_cast<uint128>(power);
      while (y != 0) {
        const uint128 r = x % y;
        x = y;
        y = r;
      }
      // x = gcd(|b|, l^k) >= 1, as l^k >= 1.
      put_coefficient(static_cast<int128>(num / static_cast<int128>(x)), out);
      put_coefficient(static_cast<int128>(power / static_cast<int128>(x)), out);
      return;
    }
  }
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), static_cast<unsigned long>(l), static_cast<unsigned long>(k));
  mpq_class q(as_mpz(b), power);
  q.canonicalize();
  put_coefficient(q.get_num(), out);
  put_coefficient(q.get_den(), out);
}

// det(xI - D^+ L) over GMP's rationals, whose results are always in lowest
// terms: the same key as the scaled route's.
poly_arithmetic normalized_laplacian_key_rational(const graph& g, std::vector<unsigned char>& out) {
  const int n = g.order;
  std::vector<mpq_class> m(static_cast<std::size_t>(n) * n, 0);
  for (int i = 0; i < n; ++i) {
    const int d = g.degree(i);
    if (d == 0) continue;
    for (int j = 0; j < n; ++j) {
      const int lij = i == j ? d : (g.adjacent(i, j) ? -1 : 0);
      m[static_cast<std::size_t>(i) * n + j] = mpq_class(lij, d);
      m[static_cast<std::size_t>(i) * n + j].canonicalize();
    }
  }
  out.push_back(static_cast<unsigned char>(n));
  for (const mpq_class& c : berkowitz<mpq_class, mpq_class>(m, n)) {
    put_coefficient(c.get_num(), out);
    put_coefficient(c.get_den(), out);
  }
  return poly_arithmetic::gmp;
}

poly_arithmetic normalized_laplacian_key(const graph& g, poly_arithmetic first, std::vector<unsigned char>& out) {
  const int n = g.order;
  // The scaled matrix's entries (up to l) must stay within an int; l
  // stays below 61 10^6 while it is checked at every step, and beyond 10^6
  // the polynomial is taken over the rationals instead.
  std::int64_t l = 1;
  for (int i = 0; i < n; ++i) {
    if (g.degree(i) > 0) l = std::lcm(l, static_cast<std::int64_t>(g.degree(i)));
    if (l > 1000000) return normalized_laplacian_key_rational(g, out);
  }
  const int scale = static_cast<int>(l);
  std::vector<int> b(static_cast<std::size_t>(n) * n, 0);
  for (int i = 0; i < n; ++i) {
    const int d = g.degree(i);
    if (d == 0) continue;
    for (int j = 0; j < n; ++j) {
      const int lij = i == j ? d : (g.adjacent(i, j) ? -1 : 0);
      b[static_cast<std::size_t>(i) * n + j] = scale / d * lij;
    }
  }
  return integer_poly(b, n, first, [&](const auto& p) {
    out.push_back(static_cast<unsigned char>(n));
    for (std::size_t k = 0; k < p.size(); ++k) put_reduced(p[k], l, static_cast<int>(k), out);
  });
}

// A, L, Q, S and AC straight from the adjacency rows when their
// polynomials are within the bound of bounded_poly.h; false otherwise (out
// untouched).  AC takes the complement's polynomial from A's and the walks.
bool bounded_key(const graph& g, matrix_kind kind, std::vector<unsigned char>& out) {
  bounded_poly p;
  if (kind == matrix_kind::generalized) {
    bounded_poly c;
    if (!bounded_generalized_polys(g, p, c)) return false;
    put_bounded_key(p, out);
    put_bounded_key(c, out);
    return true;
  }
  if (!bounded_graph_poly(g, kind, p)) return false;
  put_bounded_key(p, out);
  return true;
}

}  // namespace

poly_arithmetic append_poly_key_from(const graph& g, matrix_kind kind, poly_arithmetic first,
                                     std::vector<unsigned char>& out) {
  if (kind == matrix_kind::normalized_laplacian) return normalized_laplacian_key(g, first, out);
  if (first == poly_arithmetic::bounded_int64 && bounded_key(g, kind, out)) return poly_arithmetic::bounded_int64;
  if (kind == matrix_kind::generalized) {
    // Two graphs share the pair of polynomials exactly when they share
    // both; each key is self-delimiting (its order fixes its coefficients),
    // so the concatenation is equal exactly then.
    const poly_arithmetic a = integer_key(integer_matrix(g, matrix_kind::adjacency), g.order, first, out);
    const poly_arithmetic c = integer_key(integer_matrix(complement(g), matrix_kind::adjacency), g.order, first, out);
    return std::max(a, c);
  }
  return integer_key(integer_matrix(g, kind), g.order, first, out);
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

std::vector<std::string> rational_coefficients(const unsigned char* key, std::size_t length) {
  const std::vector<std::string> parts = poly_coefficients(key, length);
  std::vector<std::string> result;
  for (std::size_t k = 0; k + 1 < parts.size(); k += 2) {
    result.push_back(parts[k + 1] == "1" ? parts[k] : parts[k] + "/" + parts[k + 1]);
  }
  return result;
}

std::vector<std::string> characteristic_polynomial(const graph& g, matrix_kind kind) {
  if (kind == matrix_kind::generalized) {
    throw error::usage("AC is a pair of polynomials (A's and the complement's): give A, or A of the complement");
  }
  std::vector<unsigned char> key;
  append_poly_key(g, kind, key);
  if (kind == matrix_kind::normalized_laplacian) return rational_coefficients(key.data(), key.size());
  return poly_coefficients(key.data(), key.size());
}

}  // namespace spectral::search
