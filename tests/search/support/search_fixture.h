// What the end-to-end tests of spectral_search share: all graphs on a few
// vertices built here (no nauty needed), a scratch directory, and a way to
// run a program there with its output captured.
#ifndef TESTS_SEARCH_SEARCH_FIXTURE_H
#define TESTS_SEARCH_SEARCH_FIXTURE_H

#include <set>
#include <string>
#include <vector>

#include "graph6.h"

namespace search_test {

// One graph of every isomorphism class on `order` vertices (order <= 6), as
// graph6 lines, in a fixed order.
std::vector<std::string> all_graphs(int order);

// Every labelled graph on `order` vertices (order <= 7): the pairs
// (i, j), i < j, in graph6's order (column by column) as the bits of a
// counter from 0 to 2^(n(n-1)/2) - 1.
std::vector<spectral::graph6::graph> every_labelled_graph(int order);

// Every graph of orders 1 to 6, the orders interleaved and every fifth line
// written twice, as graph6 text: an input that mixes dimensions and repeats.
std::string mixed_orders_graph6();

// The catalogue graph6_to_catalogue writes for those lines.
std::string catalogue_of(const std::vector<std::string>& graph6_lines);

struct run_result {
  int status = -1;
  std::string out;
  std::string err;
};

// A fresh directory, removed at the end.
class scratch {
 public:
  scratch();
  ~scratch();
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;
  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;
  // Runs `command` (a shell command line) in the directory with `input` on
  // standard input.
  run_result run(const std::string& command, const std::string& input = "") const;

 private:
  std::string path_;
};

// The lines of text, in order and sorted.
std::vector<std::string> lines_of(const std::string& text);
std::vector<std::string> sorted_lines(const std::string& text);
// The graph numbers in the classes of a cospectral --list listing (its
// lines without ':').
std::set<int> graphs_in_classes(const std::string& listing);
// The text after the last " : " of each line, sorted as numbers.
std::vector<long double> distances_of(const std::string& text);

}  // namespace search_test

#endif
