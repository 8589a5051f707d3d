// How results name the graphs: by number, or by graph6 form (--names
// graph6).
#ifndef SPECTRAL_SEARCH_INPUT_GRAPH_NAMES_H
#define SPECTRAL_SEARCH_INPUT_GRAPH_NAMES_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "input/graph_input.h"

namespace spectral::search {

// The name of every graph read, by its index in input order.  The graph6
// forms are kept only when asked for: they are per-graph memory.
class graph_names {
 public:
  explicit graph_names(bool graph6_forms) : graph6_forms_(graph6_forms) {}
  void add(const input_graph& g);
  // A graph known by its number and graph6 form (used with graph6_forms).
  void add(std::int64_t number, std::string_view form);
  std::size_t size() const { return numbers_.size(); }
  std::int64_t number(std::size_t index) const { return numbers_[index]; }
  // The graph's graph6 form; empty when the forms are not kept.
  std::string_view form(std::size_t index) const;
  // Appends the graph's name to text.
  void append(std::size_t index, std::string& text) const;

 private:
  bool graph6_forms_;
  std::vector<std::int64_t> numbers_;
  std::vector<char> forms_;
  std::vector<std::uint64_t> form_ends_;
};

}  // namespace spectral::search

#endif
