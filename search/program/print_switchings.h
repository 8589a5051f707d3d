// cospectral --explain's text: the cospectral command's counts, then with
// --list each class line as cospectral --list writes it, followed by
// indented lines of what switching explains of it, then the totals.
//
//   3 17 42                          (a class, as without --explain)
//     class partly explained
//     3, 17 : switching on 0 1 4 5   (3 switched on these vertices of 3,
//     3, 42 : no switching            numbered from 0, is isomorphic to 17)
//     17, 42 : no switching
//   switching: Godsil-McKay          (for L ", as many neighbours outside the
//                                    set", for Q, N ", equal degrees on the set")
//   classes explained by switching: E
//   classes partly explained: P
//   classes not explained: U
//   graphs with a mate by a switching of b vertices: count   (b ascending; a
//                                    graph counted at its smallest set only)
//   graphs with a mate by one switching: T
//   cospectral graphs no switching explains: X
//
// Dropping the indented lines and the totals leaves cospectral's own text.
#ifndef SPECTRAL_SEARCH_PROGRAM_PRINT_SWITCHINGS_H
#define SPECTRAL_SEARCH_PROGRAM_PRINT_SWITCHINGS_H

#include <string>
#include <vector>

#include "commands/question.h"
#include "commands/switching_classes.h"
#include "program/print_cospectral.h"
#include "program/result_output.h"

namespace spectral::search {

class switching_printer : public switching_sink {
 public:
  switching_printer(naming names, result_output& out) : by_graph6_(names == naming::graph6), classes_(names, out), out_(out) {}
  void counts(const cospectral_counts& counts) override { classes_.counts(counts); }
  void one_class(const std::vector<named_graph>& members, const class_explanation& why) override;
  void totals(const switching_totals& totals, switching_rule rule) override;

 private:
  void append_name(const named_graph& g);
  bool by_graph6_;
  cospectral_printer classes_;
  result_output& out_;
  std::string text_;
};

}  // namespace spectral::search

#endif
