// The one place the search reaches the toolkit's matrix library and number
// format: the x87 Jacobi spectra the distance tools compute, and the text
// they write a distance in.
//
// spectrum() rounds every eigenvalue to 12 decimals as
//   (long double) round((double)(v * 10^12)) / 10^12,
// so each eigenvalue is fixed by the integer k = round(v * 10^12), its
// "ticks".  A spectrum is kept as ticks (8 bytes a value instead of 16) and
// tick_value(k) gives back the very long double spectrum() returned.
#ifndef SPECTRAL_SEARCH_ARITHMETIC_EXACT_SPECTRUM_H
#define SPECTRAL_SEARCH_ARITHMETIC_EXACT_SPECTRUM_H

#include <cstddef>
#include <cstdint>

#include "arithmetic/graph.h"
#include "arithmetic/matrix_kind.h"

namespace spectral::search {

// Ticks per unit: 10^12, the scale of the rounding.
constexpr std::int64_t ticks_per_unit = 1000000000000LL;

// Writes the order() eigenvalues of g's matrix as ticks, ascending, into out
// (room for g.order values).  Throws spectral::error should a value not
// come back bit-identical from its ticks (it cannot for the orders and
// matrices here; the check keeps a reported distance from ever being wrong).
void exact_spectrum_ticks(const graph& g, matrix_kind kind, std::int64_t* out);

// The long double eigenvalue that spectrum() returned for these ticks.
long double tick_value(std::int64_t ticks);

// The distance tools' distance: sum over p of fabsl(x[p] - y[p]), ascending
// p, in long double from 0.
long double exact_distance(const std::int64_t* x, const std::int64_t* y, int order);

// Writes value as the reports do ("%.12Lg") into buffer (64 bytes at least);
// returns the number of characters.
std::size_t format_distance(long double value, char* buffer);

}  // namespace spectral::search

#endif
