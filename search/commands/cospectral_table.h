// cospectral over several matrices at once (--matrix A,L,Q,...): the input
// read once, then for each matrix the same exact keys and classes as the
// single-matrix command, and the graphs that have a mate for every matrix
// of the list (those none of them determines).  A graph that is not
// connected is in no row of D, DL or DQ.
#ifndef SPECTRAL_SEARCH_COMMANDS_COSPECTRAL_TABLE_H
#define SPECTRAL_SEARCH_COMMANDS_COSPECTRAL_TABLE_H

#include <cstdint>
#include <functional>
#include <vector>

#include "commands/cospectral.h"

namespace spectral::search {

struct matrix_row {
  matrix_kind kind;
  cospectral_counts counts;
  std::uint64_t largest_class = 0;  // graphs in the largest class (0: none)
};

// What takes the table: the rows and the graphs with a mate for every
// matrix once, then with --list each matrix's classes after its letter.
class cospectral_table_sink {
 public:
  virtual ~cospectral_table_sink() = default;
  virtual void table(const std::vector<matrix_row>& rows, std::uint64_t mate_for_every_matrix) = 0;
  virtual void classes_of(matrix_kind kind) = 0;
  virtual void one_class(const std::vector<named_graph>& members) = 0;
};

// The graphs are kept (number and graph6 form, a few bytes each) and
// decoded again for each matrix, so that only one matrix's keys are held
// at a time.  not_connected is called once for every graph left out of the
// distance rows (never under --connected, whose input has none); returns
// how many there were.
long long cospectral_table(const question& chosen, graph_input& input, int threads,
                           const std::function<void(const input_graph&)>& not_connected, cospectral_table_sink& sink);

}  // namespace spectral::search

#endif
