// spectral_search energy against laplacian_energy's own report, the known
// largest Laplacian energies, its text on a small input, and bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graph6.h"
#include "search_fixture.h"

namespace {

using search_test::run_result;
using search_test::scratch;

const std::string search = std::string("'") + SEARCH_PROGRAM + "' --threads 2 ";
const std::string geng = NAUTY_GENG;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

// --list --matrix L writes, line for line, the report of laplacian_energy's
// menu option 1 ("All_Energies.txt") on the same graphs, orders mixed.
TEST(Energy, ListIsTheEnergyToolsReport) {
  scratch dir;
  std::string graph6;
  std::vector<spectral::graph6::graph> graphs;
  for (int n = 1; n <= 6; ++n) {
    for (const std::string& line : search_test::all_graphs(n)) {
      graph6 += line + "\n";
      graphs.emplace_back();
      ASSERT_EQ(spectral::graph6::decode_line(line, graphs.back()).status, spectral::graph6::decode_status::graph);
    }
  }
  dir.write("graphs.g6", graph6);
  std::FILE* out = std::fopen((dir.path() + "/graphs_L.txt").c_str(), "w");
  ASSERT_NE(out, nullptr);
  for (std::size_t k = 0; k < graphs.size(); ++k) {
    spectral::graph6::write_catalogue_entry(out, static_cast<long long>(k + 1), graphs[k],
                                            spectral::graph6::matrix_kind::laplacian);
  }
  ASSERT_EQ(std::fclose(out), 0);
  const run_result tool = dir.run(std::string("'") + LAPLACIAN_ENERGY_TOOL + "'", "1\n4\n");
  ASSERT_EQ(tool.status, 0) << tool.err;
  const run_result mine = dir.run(search + "energy --list graphs.g6");
  ASSERT_EQ(mine.status, 0) << mine.err;
  EXPECT_EQ(mine.out, dir.read("All_Energies.txt"));
}

// For n <= 10 the largest Laplacian energy is reached by K_p u (n - p)K_1,
// 2 (p - 1)(p - p (p - 1) / n).  At n = 7, K_6 u K_1 and K_5 u 2K_1 both
// have 120/7; the x87 sums put K_6 u K_1 first, K_5 u 2K_1 next.
TEST(Energy, TheLargestLaplacianEnergiesAreCompleteGraphsWithIsolatedVertices) {
  if (geng.empty()) GTEST_SKIP() << "nauty-geng not installed";
  struct known_maximum {
    int n;
    const char* top_two;
  };
  // The first two of K_5 u K_1, K_6 u K_1 then K_5 u 2K_1, K_6 u 2K_1 (graph6
  // by geng).
  const known_maximum maxima[] = {
      {6, "ETmw : 13.3333333333\nETnw : 12.6666666667\n"},
      {7, "FTm|w : 17.1428571429\nFCe[w : 17.1428571429\n"},
      {8, "GCe[{{ : 22.5\nGCe[}{ : 22\n"},
  };
  scratch dir;
  for (const known_maximum& m : maxima) {
    const run_result r = dir.run(search + "energy --top 2 --geng " + std::to_string(m.n));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[1], "largest 2:");
    // The first is K_p u (n - p)K_1: p vertices of degree p - 1, the rest 0.
    spectral::graph6::graph g;
    ASSERT_EQ(spectral::graph6::decode_line(lines[2].substr(0, lines[2].find(' ')), g).status,
              spectral::graph6::decode_status::graph);
    int p = 0;
    for (int v = 0; v < g.order; ++v) p += g.degree(v) > 0;
    for (int v = 0; v < g.order; ++v) EXPECT_TRUE(g.degree(v) == 0 || g.degree(v) == p - 1) << lines[2];
    char value[64];
    std::snprintf(value, sizeof value, "%.12Lg", 2.0L * (p - 1) * (p - p * (p - 1) / static_cast<long double>(m.n)));
    EXPECT_EQ(lines[2].substr(lines[2].find(" : ") + 3), value);
    EXPECT_EQ(r.out.substr(r.out.find(":\n") + 2), m.top_two) << m.n;
  }
}

// The whole text on the 11 graphs on 4 vertices, whose Laplacian
// energies are by hand: 0 (no edge), 3 (one edge), 4 (2K_2, P_3 u K_1, C_4),
// 2 + 2 sqrt 2 (P_4), 5 (the star), 6 (K_3 u K_1, the paw, K_4 - e, K_4).
// The histogram's lines, then the extremes with every graph tied with the
// K-th, in input order.
TEST(Energy, ItsTextOnTheGraphsOnFourVertices) {
  scratch dir;
  std::string graph6;
  for (const std::string& line : search_test::all_graphs(4)) graph6 += line + "\n";
  dir.write("four.g6", graph6);
  const run_result all = dir.run(search + "energy --list four.g6");
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out, "1 : 0\n2 : 3\n3 : 4\n4 : 6\n5 : 5\n6 : 4\n7 : 4.82842712475\n8 : 6\n9 : 4\n10 : 6\n11 : 6\n");
  const run_result r = dir.run(search + "energy --top 2 --bottom 3 --width 2 four.g6");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "file: four.g6\nkind: graphs\nmatrix: L\nrecords: 11\nrecords_text: 11\nwidth: 2\n"
            "0 2 1\n2 4 1\n4 6 5\n6 8 4\n"
            "graphs: 11\nlargest 2:\n4 : 6\n8 : 6\n10 : 6\n11 : 6\n"
            "smallest 3:\n1 : 0\n2 : 3\n3 : 4\n6 : 4\n9 : 4\n");
  const run_result named = dir.run(search + "energy --bottom 1 --top 1 --names graph6 four.g6");
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, "graphs: 11\nlargest 1:\nCw : 6\nC{ : 6\nC} : 6\nC~ : 6\nsmallest 1:\nC? : 0\n");
  // Without an answer asked: the largest and the smallest.
  const run_result plain = dir.run(search + "energy four.g6");
  EXPECT_EQ(plain.out, "graphs: 11\nlargest 1:\n4 : 6\n8 : 6\n10 : 6\n11 : 6\nsmallest 1:\n1 : 0\n");
}

// --matrix D: the distance energy sum |lambda(D)| of each connected graph,
// by closed forms: D(K_n) = J - I has n - 1 once and -1 n - 1 times, so
// 2(n - 1); D(P_3) has 1 + sqrt 3, -2 and 1 - sqrt 3, so 2 + 2 sqrt 3.  A
// graph that is not connected is skipped with a warning, as the other D
// commands skip it, and the run ends with status 3; in parts it needs
// --connected and leaves it out.
TEST(Energy, TheDistanceEnergyOfConnectedGraphs) {
  scratch dir;
  dir.write("g.g6", "C~\nD~{\nC?\nBg\n");  // K4, K5, 4K1, P3
  const run_result r = dir.run(search + "energy --list --matrix D g.g6");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.out, "1 : 6\n2 : 8\n4 : 5.46410161514\n");
  EXPECT_NE(r.err.find("spectral_search: graph 3 (line 3): not connected, so it has no distance matrix; skipped\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("spectral_search: 1 graph not connected skipped in all"), std::string::npos) << r.err;
  const run_result parts = dir.run(search + "energy --list --matrix D --connected --parts 2 g.g6");
  EXPECT_EQ(parts.status, 0) << parts.err;
  EXPECT_EQ(parts.out, r.out);
}

// Bad input: one line naming what is wrong (and the pointer to --help),
// status 1, nothing on standard output.
TEST(Energy, BadCommandLinesNameWhatIsWrong) {
  struct bad_case {
    const char* arguments;
    const char* message;
  };
  const bad_case cases[] = {
      {"energy --top 0 g.g6", "--top takes a positive whole number, not \"0\""},
      {"energy --top 2.5 g.g6", "--top takes a positive whole number, not \"2.5\""},
      {"energy --bottom -3 g.g6", "--bottom takes a positive whole number, not \"-3\""},
      {"energy --bottom g.g6", "--bottom takes a positive whole number, not \"g.g6\""},
      {"energy --top", "--top needs a value"},
      {"energy --width 0 g.g6", "--width takes a positive number, not \"0\""},
      {"energy --matrix DL g.g6", "energy takes --matrix A, L, Q, S or D, not \"DL\""},
      {"energy --matrix A,L g.g6", "energy takes one --matrix, not a list"},
      {"below 1 --top 3 g.g6", "--top belongs to energy"},
      {"neighbours --bottom 3 g.g6", "--bottom belongs to energy"},
      {"cospectral --width 1 g.g6", "--width belongs to energy"},
  };
  scratch dir;
  dir.write("g.g6", "A_\n");
  for (const bad_case& c : cases) {
    const run_result r = dir.run(search + c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(r.out, "") << c.arguments;
    EXPECT_EQ(lines_of(r.err)[0], std::string("spectral_search: ") + c.message) << c.arguments;
  }
}

}  // namespace
