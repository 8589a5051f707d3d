// The rows each command writes under --format csv or json: the name of
// their section (the JSON key) and their columns, one table for every
// printer, so that a command's rows read the same whichever way it ran.
//
//   cospectral --list    classes:   size, graphs, copies   (one row a class)
//   cospectral --explain switchings: class, verdict, first, second,
//     --list                        switching  (one row a pair of mates;
//                                   print_switchings.h)
//   cospectral A,L,...   matrices:  matrix, graphs, with_mate, classes,
//                                   largest_class          (one row a matrix)
//                        classes:   matrix, size, graphs, copies (with --list)
//   below, nearest       pairs:     first, second, distance
//   neighbours           graphs:    graph, nearest, distance
//   histogram            bins:      low, high, count
//   energy               bins (--width), and energies: which (largest,
//                        smallest or listed), graph, energy
//   polynomial           polynomials: graph, coefficients (from x^n down)
//   mates                mates:     graph, matrix, mates, candidates
//   closest              closest:   graph, other, distance
//
// A list (graphs, copies, nearest, coefficients, mates) is one field: a
// JSON array, or in CSV its items separated by spaces.  A class's copies
// are the isomorphic copies the input left out, as the text form names
// them: an item for each member that has any, the member then each copy
// after "=" ("3=9=12"; '=' is no graph6 character), an empty list when
// none.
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
extern const rows_layout switching_rows;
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
