// cospectral --explain: which mates of each class one Godsil–McKay switching
// (switching.h) turns into each other.
//
// Every member of a class is switched on each of its switching sets and the
// result canonically labelled (canonical_form.h); a result whose canonical
// form is a mate's, and not the member's own, relates the two.  That lookup
// is the check of every switching reported: the switched graph and the
// mate are isomorphic because their canonical forms are equal.  Switching
// on C is an involution (C is a switching set of the switched graph, and
// switching back on it restores every edge), so the relation is symmetric
// and each pair is found from either side with sets of one size.
//
// A class is explained when the graph on its members whose edges are these
// relations is connected, partly explained when it has an edge but is not
// connected, and not explained when it has none.
#ifndef SPECTRAL_SEARCH_COMMANDS_SWITCHING_CLASSES_H
#define SPECTRAL_SEARCH_COMMANDS_SWITCHING_CLASSES_H

#include <cstdint>
#include <map>
#include <vector>

#include "commands/cospectral.h"
#include "commands/question.h"
#include "commands/switching.h"
#include "input/graph_input.h"

namespace spectral::search {

// Two members of a class (their places in it, first < second) and a set C
// of first's vertices: first switched on C is isomorphic to second.
struct switching_pair {
  std::uint32_t first;
  std::uint32_t second;
  vertex_set set;
};

enum class class_verdict { explained, partly_explained, not_explained };

struct class_explanation {
  class_verdict verdict = class_verdict::not_explained;
  // Every related pair once, in increasing order of (first, second), each
  // with first's smallest set (the first of switching_sets' order).
  std::vector<switching_pair> pairs;
  // For each member the size of its smallest set that gives a mate, 0 for
  // a member no switching relates to any mate.
  std::vector<int> smallest_set;
};

// members: one cospectral class, in the order the answer names them.
class_explanation explain_class(const std::vector<graph>& members, switching_rule rule);

// What --explain totals over every class.
struct switching_totals {
  std::uint64_t explained = 0;  // classes
  std::uint64_t partly_explained = 0;
  std::uint64_t not_explained = 0;
  // set size b -> graphs whose smallest set giving a mate has b vertices
  // (so each graph with such a mate is counted once, at its least b).
  std::map<int, std::uint64_t> graphs_by_smallest_set;
  std::uint64_t switched_graphs = 0;  // graphs with a mate by one switching
  std::uint64_t unexplained_graphs = 0;  // graphs with a mate but none by one switching

  void add(const class_explanation& why);
};

// What takes the answer: the cospectral counts, then with --list each class
// with its explanation, in the order find_cospectral gives them, then the
// totals.
class switching_sink {
 public:
  virtual ~switching_sink() = default;
  virtual void counts(const cospectral_counts& counts) = 0;
  virtual void one_class(const std::vector<named_graph>& members, const class_explanation& why) = 0;
  virtual void totals(const switching_totals& totals, switching_rule rule) = 0;
};

// The command in one process, the classes explained on `threads` threads.
// Throws spectral::error (usage) for a matrix no switching rule keeps
// (switching_rule_for), (failure) for a class of graphs on more than
// most_switching_order vertices.
void explain_cospectral(const question& chosen, graph_input& input, int threads, switching_sink& sink);

}  // namespace spectral::search

#endif
