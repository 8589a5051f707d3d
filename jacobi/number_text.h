// Number formatting shared by every text report: the standard general
// floating format at a given precision (what "%.*Lg" and an ostream with that
// precision write), with a fast path for the small integers that fill
// adjacency and Laplacian matrices.
#ifndef JACOBI_NUMBER_TEXT_H
#define JACOBI_NUMBER_TEXT_H

#include <cstddef>
#include <ostream>

// Writes value into buffer (at least 64 bytes) exactly as "%.{precision}Lg"
// does and returns the number of characters written.
std::size_t formatGeneral(long double value, int precision, char* buffer);

// Writes value to out as out << value would, through formatGeneral when the
// stream's formatting is the default general format (the only one the
// reports use), and through the stream's own formatting otherwise.
void writeNumber(std::ostream& out, long double value);

#endif
