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
//
// As rows (--format csv or json, answer_rows.h): a row for every pair of
// mates of a class, in the order above, with the class's number (from 1,
// in the order of the classes), its verdict ("explained", "partly
// explained", "not explained"), the two graphs and the switching set (a
// list of vertices from 0; empty: no switching); the counts and the totals
// are the summary, named as the text names them ("switching" the rule).
#ifndef SPECTRAL_SEARCH_PROGRAM_PRINT_SWITCHINGS_H
#define SPECTRAL_SEARCH_PROGRAM_PRINT_SWITCHINGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "commands/question.h"
#include "commands/switching_classes.h"
#include "program/print_cospectral.h"
#include "program/result_output.h"
#include "program/structured_output.h"

namespace spectral::search {

class switching_printer : public switching_sink {
 public:
  // data: the answers as rows, null for the text form.
  switching_printer(naming names, result_output& out, structured_output* data = nullptr)
      : by_graph6_(names == naming::graph6), classes_(names, out), out_(out), data_(data) {}
  void counts(const cospectral_counts& counts) override;
  void one_class(const std::vector<named_graph>& members, const class_explanation& why) override;
  void totals(const switching_totals& totals, switching_rule rule) override;

 private:
  void append_name(const named_graph& g);
  void class_rows(const std::vector<named_graph>& members, const class_explanation& why);
  field name_of(const named_graph& g) const;
  bool by_graph6_;
  cospectral_printer classes_;
  result_output& out_;
  structured_output* data_;
  std::string text_;
  named_fields counted_;          // the counts, for the rows' summary
  std::uint64_t class_number_ = 0;
};

}  // namespace spectral::search

#endif
