// The rows each command writes under --format csv or json: the name of
// their section (the JSON key) and their columns, one table for every
// printer, so that a command's rows read the same whichever way it ran.
//
//   cospectral --list    classes:   size, graphs           (one row a class)
//   cospectral A,L,...   matrices:  matrix, graphs, with_mate, classes,
//                                   largest_class          (one row a matrix)
//                        classes:   matrix, size, graphs   (with --list)
//   below, nearest       pairs:     first, second, distance
//   neighbours           graphs:    graph, nearest, distance
//   histogram            bins:      low, high, count
//   energy               bins (--width), and energies: which (largest,
//                        smallest or listed), graph, energy
//   polynomial           polynomials: graph, coefficients (from x^n down)
//   mates                mates:     graph, matrix, mates, candidates
//   closest              closest:   graph, other, distance
//
// A list (graphs, nearest, coefficients, mates) is one field: a JSON array,
// or in CSV its items separated by spaces.
#ifndef SPECTRAL_SEARCH_PROGRAM_ANSWER_ROWS_H
#define SPECTRAL_SEARCH_PROGRAM_ANSWER_ROWS_H

#include <string>
#include <vector>

#include "parts/run_request.h"

namespace spectral::search {

struct rows_layout {
  const char* name;
  std::vector<const char*> columns;
};

extern const rows_layout class_rows;
extern const rows_layout table_class_rows;
extern const rows_layout matrix_rows;
extern const rows_layout pair_rows;
extern const rows_layout neighbour_rows;
extern const rows_layout bin_rows;
extern const rows_layout energy_rows;
extern const rows_layout polynomial_rows;
extern const rows_layout mates_rows;
extern const rows_layout closest_rows;

// What heads a JSON document: the command's name as typed ("below"), and
// the matrix letters, comma-separated for a list ("A,L").
const char* command_name(command what);
std::string matrix_text(const question& asked);

// The sections a run's answers hold, in the order they come (none for
// cospectral without --list or below --count: their summary is the answer).
std::vector<const rows_layout*> rows_of(const run_request& asked);

}  // namespace spectral::search

#endif
