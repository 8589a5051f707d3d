/*
 * Fixes the section and column names of the rows each command can print, and picks the sections a
 * given request produces. The layouts are constants at namespace scope and rows_of hands out
 * pointers to them, so a caller neither owns nor frees what it gets. The command line check counts
 * the same pointers to refuse a CSV output of two tables, so a change in rows_of also changes
 * which command lines are accepted.
 */
#include "program/answer_rows.h"

namespace spectral::search {

const rows_layout class_rows = {"classes", {"size", "graphs", "copies"}};
const rows_layout table_class_rows = {"classes", {"matrix", "size", "graphs", "copies"}};
const rows_layout switching_rows = {"switchings", {"class", "verdict", "first", "second", "switching"}};
const rows_layout matrix_rows = {"matrices", {"matrix", "graphs", "with_mate", "classes", "largest_class"}};
const rows_layout pair_rows = {"pairs", {"first", "second", "distance"}};
const rows_layout neighbour_rows = {"graphs", {"graph", "nearest", "distance"}};
const rows_layout bin_rows = {"bins", {"low", "high", "count"}};
const rows_layout energy_rows = {"energies", {"which", "graph", "energy"}};
const rows_layout polynomial_rows = {"polynomials", {"graph", "coefficients"}};
const rows_layout mates_rows = {"mates", {"graph", "matrix", "mates", "candidates"}};
const rows_layout closest_rows = {"closest", {"graph", "other", "distance"}};

// A value outside the enumeration ends at "?". Both spellings, neighbours and neighbors, are read
// as one command and come out here as "neighbours".
const char* command_name(command what) {
  switch (what) {
    case command::cospectral: return "cospectral";
    case command::below: return "below";
    case command::above: return "above";
    case command::farthest: return "farthest";
    case command::between: return "between";
    case command::nearest: return "nearest";
    case command::neighbours: return "neighbours";
    case command::histogram: return "histogram";
    case command::energy: return "energy";
    case command::polynomial: return "polynomial";
    case command::mates: return "mates";
    case command::closest: return "closest";
  }
  return "?";
}

// The comma goes before each letter but the first: a table of A and L grows as "A", then "A,L".
std::string matrix_text(const question& asked) {
  if (asked.table.empty()) return matrix_letter(asked.matrix);
  std::string letters;
  for (const matrix_kind kind : asked.table) letters += (letters.empty() ? "" : ",") + std::string(matrix_letter(kind));
  return letters;
}

std::vector<const rows_layout*> rows_of(const run_request& asked) {
  switch (asked.what) {
    case command::cospectral:
      if (!asked.table.empty()) {
        if (asked.list) return {&matrix_rows, &table_class_rows};
        return {&matrix_rows};
      }
      // With --explain the switchings replace the classes rather than join them, so the answer
      // stays one section.
      if (asked.list) return {asked.explain ? &switching_rows : &class_rows};
      return {};
    case command::below:
    case command::above:
    case command::farthest:
    case command::between:
      if (asked.count_only) return {};
      return {&pair_rows};
    case command::nearest:
      return {&pair_rows};
    case command::neighbours:
      return {&neighbour_rows};
    case command::histogram:
      return {&bin_rows};
    case command::energy: {
      std::vector<const rows_layout*> rows;
      // For energy, distance holds the bin width, and 0 means no bins were asked for; --width 0.5
      // --top 3 gives two sections, bins first.
      if (asked.distance > 0) rows.push_back(&bin_rows);
      if (asked.top > 0 || asked.bottom > 0 || asked.list) rows.push_back(&energy_rows);
      return rows;
    }
    case command::polynomial:
      return {&polynomial_rows};
    case command::mates:
      return {&mates_rows};
    case command::closest:
      return {&closest_rows};
  }
  return {};
}

}  // namespace spectral::search
