// The one order in which answers list graphs and pairs, whichever way a run
// is read or split.
//
// A graph is listed by its place in the input; graphs from nauty-geng,
// whose places depend on how the generation was split, by their graph6
// form instead (which no two of them share).  Pairs come nearest first,
// then by the numbers of their graphs, then by their places; for graphs
// from nauty-geng, by the graph6 forms of their graphs.
#ifndef SPECTRAL_SEARCH_COMMANDS_PAIR_ORDER_H
#define SPECTRAL_SEARCH_COMMANDS_PAIR_ORDER_H

#include <cstdint>
#include <string_view>

#include "input/graph_names.h"

namespace spectral::search {

// How an answer names a graph and where it lists it.  The form points into
// storage the label does not own (a table's names, bytes received).
struct graph_label {
  std::int64_t number = 0;  // the number it is named by (its place from 1, or a catalogue header's)
  std::uint64_t place = 0;  // its place in the input, from 0
  std::string_view form;    // its graph6 form; empty when graphs are named by number
};

struct graph_order {
  bool by_form;  // graphs from nauty-geng
  bool operator()(const graph_label& a, const graph_label& b) const {
    return by_form ? a.form < b.form : a.place < b.place;
  }
};

struct labelled_pair {
  long double distance = 0;
  graph_label first;  // the earlier graph in the order of graphs
  graph_label second;
};

struct pair_order {
  bool by_form;  // graphs from nauty-geng
  bool operator()(const labelled_pair& a, const labelled_pair& b) const {
    if (a.distance != b.distance) return a.distance < b.distance;
    if (by_form) return a.first.form != b.first.form ? a.first.form < b.first.form : a.second.form < b.second.form;
    if (a.first.number != b.first.number) return a.first.number < b.first.number;
    if (a.second.number != b.second.number) return a.second.number < b.second.number;
    return a.first.place != b.first.place ? a.first.place < b.first.place : a.second.place < b.second.place;
  }
};

// How a table's graph `index` is named and listed: by its place in the
// table, which is its place in the input.
inline graph_label label_of(const graph_names& names, std::size_t index) {
  return {names.number(index), index, names.form(index)};
}

}  // namespace spectral::search

#endif
