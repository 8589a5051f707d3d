// The cospectral command's text: the counts, then with --list one line per
// class, its graphs by number or graph6 form, separated by spaces; a graph
// whose isomorphic copies the input left out is followed by each copy's
// name after "=" ("3=9=12 7": graph 3, read again as 9 and 12, and graph
// 7; '=' is no graph6 character).
//
//   graphs: N
//   graphs with a cospectral mate: M
//   distinct spectra: D
//   classes of cospectral graphs: C
//   classes of K graphs: count      (one line per size K, ascending)
#ifndef SPECTRAL_SEARCH_PROGRAM_PRINT_COSPECTRAL_H
#define SPECTRAL_SEARCH_PROGRAM_PRINT_COSPECTRAL_H

#include <cstdint>
#include <string>
#include <unordered_map>

#include "commands/cospectral.h"
#include "commands/cospectral_table.h"
#include "commands/question.h"
#include "input/graph_names.h"
#include "input/isomorphic_copies.h"
#include "program/result_output.h"
#include "program/structured_output.h"

namespace spectral::search {

// The counts as the summary of rows, named as the text names them.
named_fields count_fields(const cospectral_counts& counts);

class cospectral_printer : public cospectral_sink {
 public:
  // data: the answers as rows (printers.h), null for the text form.
  cospectral_printer(naming names, result_output& out, structured_output* data = nullptr)
      : by_graph6_(names == naming::graph6), out_(out), data_(data) {}
  void counts(const cospectral_counts& counts) override;
  void one_class(const std::vector<named_graph>& members) override;
  // The copies the input left out, named after the graphs they copy; read
  // at the first class, once the input is read.  Not owned.
  void name_copies(const isomorphic_copies* copies) { copies_ = copies; }
  // The matrix of the classes that follow, for the rows of a table's classes.
  void set_matrix(matrix_kind kind) { matrix_ = matrix_letter(kind); }

 private:
  bool by_graph6_;
  result_output& out_;
  structured_output* data_;
  std::string matrix_;  // "" for a single matrix
  std::string line_;
  const isomorphic_copies* copies_ = nullptr;
  // "=c1=c2" after each graph with copies, by its number.
  std::unordered_map<std::int64_t, std::string> copy_names_;
  bool copies_named_ = false;
};

// The table of several matrices, one row per matrix in the order asked,
// columns aligned to the right under their headings, for a paper:
//
//   matrix   graphs  with a mate  classes  largest class
//   A         12346         1508      ...              6
//   ...
//   graphs with a mate for every matrix (A,L,...): M
//
// then with --list, for each matrix, "classes of X:" and its classes as the
// single-matrix command writes them.
class cospectral_table_printer : public cospectral_table_sink {
 public:
  cospectral_table_printer(naming names, result_output& out, structured_output* data = nullptr)
      : classes_(names, out, data), out_(out), data_(data) {}
  void table(const std::vector<matrix_row>& rows, std::uint64_t mate_for_every_matrix) override;
  void classes_of(matrix_kind kind) override;
  void one_class(const std::vector<named_graph>& members) override { classes_.one_class(members); }
  void name_copies(const isomorphic_copies* copies) { classes_.name_copies(copies); }

 private:
  void table_data(const std::vector<matrix_row>& rows, std::uint64_t mate_for_every_matrix);
  cospectral_printer classes_;
  result_output& out_;
  structured_output* data_;
};

}  // namespace spectral::search

#endif
