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

// On 7 vertices: C6 + K1 and the subdivided star K1,3 (one switching on
// the isolated vertex and three of the cycle's, pairwise at distance 2),
// and K1,4 + 2K1 and C4 + 3K1, adjacency mates whose complements are
// not, so that no switching relates them.  Without the indented lines and
// the totals, --explain writes what cospectral writes.
TEST(CospectralText, ExplainAddsTheSwitchingsToTodaysText) {
  const std::string cycle = graph6_of(7, {{0, 5}, {0, 6}, {1, 4}, {1, 6}, {2, 4}, {2, 5}});
  const std::string spider = graph6_of(7, {{3, 4}, {3, 5}, {3, 6}, {0, 4}, {1, 5}, {2, 6}});
  const std::string star = graph6_of(7, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
  const std::string square = graph6_of(7, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  search_test::scratch dir;
  dir.write("graphs.g6", cycle + "\n" + star + "\n" + spider + "\n" + square + "\n");
  const std::string program = std::string("'") + SEARCH_PROGRAM + "' cospectral --matrix A graphs.g6";
  const search_test::run_result r = dir.run(program + " --list --explain");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "graphs: 4\n"
            "graphs with a cospectral mate: 4\n"
            "distinct spectra: 2\n"
            "classes of cospectral graphs: 2\n"
            "classes of 2 graphs: 2\n"
            "1 3\n"
            "  class explained\n"
            "  1, 3 : switching on 0 1 2 3\n"
            "2 4\n"
            "  class not explained\n"
            "  2, 4 : no switching\n"
            "switching: Godsil-McKay\n"
            "classes explained by switching: 1\n"
            "classes partly explained: 0\n"
            "classes not explained: 1\n"
            "graphs with a mate by a switching of 4 vertices: 2\n"
            "graphs with a mate by one switching: 2\n"
            "cospectral graphs no switching explains: 2\n");
  // The other matrices name their rule.
  for (const auto& [letter, rule] : {std::pair<std::string, std::string>{"L", ", as many neighbours outside the set"},
                                     {"Q", ", equal degrees on the set"}, {"S", ""}}) {
    const search_test::run_result r =
        dir.run(std::string("'") + SEARCH_PROGRAM + "' cospectral --matrix " + letter + " graphs.g6 --explain");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("switching: Godsil-McKay" + rule + "\n"), std::string::npos) << r.out;
  }
  for (const char* options : {"", " --list", " --list --names graph6", " --matrix Q --list"}) {
    const search_test::run_result today = dir.run(program + options);
    const search_test::run_result explained = dir.run(program + options + " --explain");
    ASSERT_EQ(today.status, 0) << today.err;
    ASSERT_EQ(explained.status, 0) << explained.err;
    std::string kept;
    for (std::size_t at = 0, end; (end = explained.out.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = explained.out.substr(at, end - at + 1);
      if (line.rfind("switching: ", 0) == 0) break;
      if (line[0] != ' ') kept += line;
    }
    EXPECT_EQ(kept, today.out) << options;
  }
}

}  // namespace
