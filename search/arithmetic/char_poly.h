// The characteristic polynomial det(xI - M) of a graph matrix, in exact
// integer arithmetic and without a single division (Berkowitz's method), as
// a canonical byte string: two graphs are cospectral exactly when their
// strings are equal.
//
// Small matrices whose coefficients are proven below 2^63 (A, L, Q and S of
// all graphs up to 13 vertices, most up to 16) take 64-bit integers with no
// checks, modulo 2^64 (bounded_poly.h); otherwise the polynomial is
// computed over 64-bit integers with
// every operation checked for overflow; an overflow starts it again over
// 128-bit integers, and one there again over GMP's integers, which cannot
// overflow.  The
// string does not depend on which of the three finished the work.
#ifndef SPECTRAL_SEARCH_ARITHMETIC_CHAR_POLY_H
#define SPECTRAL_SEARCH_ARITHMETIC_CHAR_POLY_H

#include <cstdint>
#include <string>
#include <vector>

#include "arithmetic/graph.h"
#include "arithmetic/matrix_kind.h"

namespace spectral::search {

// Which arithmetic completed a polynomial (for tests and statistics).
enum class poly_arithmetic { bounded_int64, int64, int128, gmp };

// Appends g's polynomial key to out: the order, then for each coefficient
// from x^n down to x^0 one byte (2 * length + sign) and its magnitude in
// `length` little-endian bytes, none of them a superfluous zero.  N's key
// writes each rational coefficient as its reduced numerator and then its
// denominator in that form; AC's is A's key followed by the complement's.
// D, DL and DQ throw spectral::error (failure) for a graph that is not
// connected.
poly_arithmetic append_poly_key(const graph& g, matrix_kind kind, std::vector<unsigned char>& out);

// The coefficients in decimal, from x^n down to x^0, read back from a key
// (for tests and messages).
std::vector<std::string> poly_coefficients(const unsigned char* key, std::size_t length);

// N's coefficients read back from its key, "p/q" or "p" in lowest terms.
std::vector<std::string> rational_coefficients(const unsigned char* key, std::size_t length);

// det(xI - M) of g's matrix: its n + 1 coefficients in decimal, from x^n
// (always 1) down to x^0; integers, but for N "p/q" or "p" in lowest terms.
// AC, a pair of polynomials, throws spectral::error (usage).
std::vector<std::string> characteristic_polynomial(const graph& g, matrix_kind kind);

// The arithmetic to start with, for tests that drive the wider paths on
// small graphs.
poly_arithmetic append_poly_key_from(const graph& g, matrix_kind kind, poly_arithmetic first,
                                     std::vector<unsigned char>& out);

}  // namespace spectral::search

#endif
