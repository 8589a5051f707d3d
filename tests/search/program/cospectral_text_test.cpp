// The cospectral command's text, byte for byte, on graphs whose adjacency
// classes are known: the star K_{1,4} and C_4 + K_1 (the smallest
// cospectral pair, spectra {2, 0, 0, 0, -2}), the star again, and the path
// P_5 twice: the second star and path are copies, left out and named after
// their first (with --keep-copies, read as graphs of their own).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graph6.h"
#include "search_fixture.h"

namespace {

std::string graph6_of(int order, const std::vector<std::pair<int, int>>& edges) {
  spectral::graph6::graph g;
  g.order = order;
  for (const auto& [i, j] : edges) g.connect(i, j);
  return spectral::graph6::encode(g);
}

TEST(CospectralText, TheCountsThenALinePerClassByNumberOrGraph6) {
  const std::string star = graph6_of(5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
  const std::string square = graph6_of(5, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  const std::string path = graph6_of(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
  search_test::scratch dir;
  dir.write("graphs.g6", star + "\n" + square + "\n" + star + "\n" + path + "\n" + path + "\n");
  const std::string counts =
      "graphs: 3\n"
      "graphs with a cospectral mate: 2\n"
      "distinct spectra: 2\n"
      "classes of cospectral graphs: 1\n"
      "classes of 2 graphs: 1\n";
  const std::string kept =
      "graphs: 5\n"
      "graphs with a cospectral mate: 5\n"
      "distinct spectra: 2\n"
      "classes of cospectral graphs: 2\n"
      "classes of 2 graphs: 1\n"
      "classes of 3 graphs: 1\n";
  const std::string program = std::string("'") + SEARCH_PROGRAM + "' cospectral --matrix A graphs.g6";
  const struct {
    std::string options;
    std::string text;
  } cases[] = {
      {"", counts},
      {" --list", counts + "1=3 2\n"},
      {" --list --names graph6", counts + star + "=" + star + " " + square + "\n"},
      {" --list --parts 3", counts + "1=3 2\n"},
      {" --keep-copies", kept},
      {" --list --keep-copies", kept + "1 2 3\n4 5\n"},
      {" --list --names graph6 --keep-copies", kept + star + " " + square + " " + star + "\n" + path + " " + path + "\n"},
      {" --list --parts 3 --keep-copies", kept + "1 2 3\n4 5\n"},
  };
  for (const auto& c : cases) {
    const search_test::run_result r = dir.run(program + c.options);
    EXPECT_EQ(r.status, 0) << c.options << "\n" << r.err;
    EXPECT_EQ(r.out, c.text) << c.options;
  }
}

}  // namespace
