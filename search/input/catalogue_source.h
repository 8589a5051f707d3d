// Catalogue text as graphs: each entry a header line whose graph number is
// the digits before its first comma, then the rows of the graph's adjacency
// or Laplacian matrix, one row a line.
//
// The house's catalogue library reads the same files for the distance
// tools, but by other rules: numbers as long doubles with rows free to
// break over lines, graph numbers up to 2^31 - 1, and its own warnings.
// The search takes integer entries row by row, graph numbers of up to 18
// digits, and refuses what it cannot read with the messages below.
#ifndef SPECTRAL_SEARCH_INPUT_CATALOGUE_SOURCE_H
#define SPECTRAL_SEARCH_INPUT_CATALOGUE_SOURCE_H

#include <memory>
#include <string>
#include <vector>

#include "file_io.h"
#include "input/graph_source.h"

namespace spectral::search {

// Blank lines stand anywhere.  An entry that cannot be read is refused as
// "INPUT, line L: graph "HEADER": why", naming the header's number as the
// error's graph.
class catalogue_source : public graph_source {
 public:
  // The longest line read (`lines` are to be read with it as their
  // longest): far beyond any row the search takes (a row longer than
  // line_input's kept bytes is refused), long enough for any header.
  static constexpr std::size_t longest_line = std::size_t{1} << 20;

  explicit catalogue_source(std::unique_ptr<files::line_input> lines);
  bool next(input_graph& out) override;
  bool numbers_may_repeat() const override { return true; }

 private:
  struct entry_header {
    std::string where;  // graph "HEADER", for messages
    std::int64_t number = 0;
    long long line = 0;
  };
  bool read_header(entry_header& header);
  std::vector<int> read_rows(const entry_header& header, int& order);
  [[noreturn]] void fail(long long line, const std::string& message, std::int64_t graph) const;

  std::unique_ptr<files::line_input> lines_;
};

}  // namespace spectral::search

#endif
