// The cospectral command's text: the counts, then with --list one line per
// class, its graphs by number or graph6 form, separated by spaces.
//
//   graphs: N
//   graphs with a cospectral mate: M
//   distinct spectra: D
//   classes of cospectral graphs: C
//   classes of K graphs: count      (one line per size K, ascending)
#ifndef SPECTRAL_SEARCH_PROGRAM_PRINT_COSPECTRAL_H
#define SPECTRAL_SEARCH_PROGRAM_PRINT_COSPECTRAL_H

#include <string>

#include "commands/cospectral.h"
#include "commands/question.h"
#include "input/graph_names.h"
#include "program/result_output.h"

namespace spectral::search {

class cospectral_printer : public cospectral_sink {
 public:
  cospectral_printer(naming names, result_output& out) : by_graph6_(names == naming::graph6), out_(out) {}
  void counts(const cospectral_counts& counts) override;
  void one_class(const std::vector<named_graph>& members) override;

 private:
  bool by_graph6_;
  result_output& out_;
  std::string line_;
};

}  // namespace spectral::search

#endif
