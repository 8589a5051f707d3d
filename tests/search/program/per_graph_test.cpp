// spectral_search polynomial and mates, end to end: polynomials known in
// closed form, every graph's mates against the cospectral classes, the same
// answer from geng and from --among, under mpirun, and bad command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "arithmetic/canonical_form.h"
#include "search_fixture.h"

namespace {

using search_test::run_result;
using search_test::scratch;

const std::string search = std::string("'") + SEARCH_PROGRAM + "' ";
const std::string geng = NAUTY_GENG;
const std::string mpirun = MPIRUN;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string canonical(const std::string& graph6_line) {
  spectral::graph6::graph g;
  EXPECT_EQ(spectral::graph6::decode_line(graph6_line, g).status, spectral::graph6::decode_status::graph);
  return spectral::search::canonical_form(g);
}

// K4, the path P4 and the empty graph on 3 vertices, named by number and
// by graph6 form: A(K_n) has (x - n + 1)(x + 1)^(n-1), A(P4) x^4 - 3x^2 + 1,
// L(K4) x (x - 4)^3.
TEST(Polynomial, KnownPolynomialsOneLineAGraph) {
  scratch dir;
  dir.write("g.g6", "C~\nCh\nB?\n");  // K4, the path 0-1-2-3, three isolated vertices
  const run_result a = dir.run(search + "polynomial --matrix A g.g6");
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, "1 : 1 0 -6 -8 -3\n2 : 1 0 -3 0 1\n3 : 1 0 0 0\n");
  const run_result l = dir.run(search + "polynomial g.g6 --matrix L --names graph6");
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_EQ(lines_of(l.out)[0], "C~ : 1 -12 48 -64 0");
  // N's coefficients in lowest terms: N(K4) has x (x - 4/3)^3; N(P4) the
  // eigenvalues 0, 1/2, 3/2, 2; an isolated vertex a 0 on the diagonal.
  const run_result n = dir.run(search + "polynomial --matrix N g.g6");
  ASSERT_EQ(n.status, 0) << n.err;
  EXPECT_EQ(n.out, "1 : 1 -4 16/3 -64/27 0\n2 : 1 -4 19/4 -3/2 0\n3 : 1 0 0 0\n");
  // Beyond 128 bits: L(K_40) = x (x - 40)^39, whose x^1 coefficient is
  // (-40)^39, some 208 bits.
  spectral::graph6::graph k40;
  k40.order = 40;
  for (int i = 0; i < 40; ++i)
    for (int j = i + 1; j < 40; ++j) k40.connect(i, j);
  dir.write("k40.g6", spectral::graph6::encode(k40) + "\n");
  const run_result big = dir.run(search + "polynomial --matrix L k40.g6");
  ASSERT_EQ(big.status, 0) << big.err;
  std::vector<std::string> words;
  std::istringstream in(big.out);
  for (std::string w; in >> w;) words.push_back(w);
  ASSERT_EQ(words.size(), 2U + 41U);
  EXPECT_EQ(words.back(), "0");
  EXPECT_EQ(words[words.size() - 2], "-302231454903657293676544000000000000000000000000000000000000000");
}

// The cospectral classes of `file` for one matrix, by canonical form: each
// graph's class (itself included).
std::map<std::string, std::set<std::string>> classes_of(const scratch& dir, const std::string& file, char matrix) {
  const run_result r = dir.run(search + "cospectral --list --names graph6 --matrix " + matrix + " " + file);
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::set<std::string>> classes;
  for (const std::string& line : lines_of(r.out)) {
    if (line.find(": ") != std::string::npos) continue;  // the counts before the classes
    std::set<std::string> members;
    std::istringstream in(line);
    for (std::string g; in >> g;) members.insert(canonical(g));
    for (const std::string& m : members) classes[m] = members;
  }
  return classes;
}

// What mates must say of graph `line` for one matrix, given the classes.
std::string expected_mates(const std::string& line, const std::map<std::string, std::set<std::string>>& classes) {
  const std::string self = canonical(line);
  const auto found = classes.find(self);
  if (found == classes.end()) return "determined";
  std::string text = "mates";
  for (const std::string& m : found->second) {
    if (m != self) text += " " + m;
  }
  return text;
}

// Every graph on 7 and on 8 vertices: mates from geng (with the edge
// count for A, L, Q and, for L, connectedness restricting the candidates;
// S, whose switchings change the edge count, takes all) says
// "determined" exactly for the graphs cospectral puts in no class, and
// otherwise lists the rest of the graph's class.
class EveryGraph : public ::testing::TestWithParam<int> {};

TEST_P(EveryGraph, MatesAgreeWithCospectral) {
  if (geng.empty()) GTEST_SKIP() << "nauty-geng not installed";
  scratch dir;
  ASSERT_EQ(dir.run("'" + geng + "' -q " + std::to_string(GetParam()) + " > all.g6").status, 0);
  const std::vector<std::string> graphs = lines_of(dir.read("all.g6"));
  ASSERT_EQ(graphs.size(), GetParam() == 7 ? 1044U : 12346U);
  const run_result r = dir.run(search + "mates --matrix A,L,Q,S all.g6");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> answers = lines_of(r.out);
  ASSERT_EQ(answers.size(), 4 * graphs.size());
  const char matrices[] = {'A', 'L', 'Q', 'S'};
  for (int m = 0; m < 4; ++m) {
    const auto classes = classes_of(dir, "all.g6", matrices[m]);
    for (std::size_t k = 0; k < graphs.size(); ++k) {
      const std::string head = std::to_string(k + 1) + " " + matrices[m] + " : ";
      const std::string& answer = answers[4 * k + m];
      ASSERT_EQ(answer.substr(0, head.size()), head);
      const std::string said = answer.substr(head.size());
      const std::string expected = expected_mates(graphs[k], classes);
      if (expected == "determined") {
        EXPECT_EQ(said.rfind("determined by its spectrum among all ", 0), 0U) << answer;
      } else {
        EXPECT_EQ(said, expected) << graphs[k];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, EveryGraph, ::testing::Values(7, 8));

// The smallest cospectral pair, K_{1,4} and C4 + K1, for A: the words of
// each answer, and --among a file holding copies under other labellings
// (the query's own copy is never a mate, a mate's copies are one mate).
TEST(Mates, AnswersFromGengAndFromAmongAFile) {
  if (geng.empty()) GTEST_SKIP() << "nauty-geng not installed";
  scratch dir;
  dir.write("q.g6", "D?{\nDl?\n");  // K_{1,4} (centre 4), C4 + K1 (the cycle 0123)
  const run_result r = dir.run(search + "mates --matrix A,L q.g6");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string c4k1 = canonical("Dl?");
  const std::string k14 = canonical("D?{");
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[0], "1 A : mates " + c4k1);
  EXPECT_EQ(lines[1], "1 L : determined by its spectrum among all 3 connected graphs on 5 vertices with 4 edges");
  EXPECT_EQ(lines[2], "2 A : mates " + k14);
  EXPECT_EQ(lines[3], "2 L : determined by its spectrum among all 6 graphs on 5 vertices with 4 edges");
  // Copies of both under other labellings, and a graph of another order.
  // C4 + K1 twice (the cycle 1234 the second time), K_{1,4} with centre 0.
  dir.write("among.g6", "Dl?\nDHS\nDs_\nC~\n");
  const run_result among = dir.run(search + "mates --matrix A --among among.g6 q.g6 --names graph6");
  ASSERT_EQ(among.status, 0) << among.err;
  EXPECT_EQ(among.out, "D?{ A : mates " + c4k1 + "\nDl? A : mates " + k14 + "\n");
  dir.write("none.g6", "Ds_\nC~\n");
  const run_result none = dir.run(search + "mates --matrix A --among none.g6 q.g6");
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(lines_of(none.out)[0], "1 A : determined by its spectrum among the 1 graph on 5 vertices of none.g6");
}

// Under mpirun each graph's candidates are shared out by geng's res/mod
// (and --among's by position): the same output for every number of ranks.
TEST(Mates, SameOutputUnderMpirun) {
  if (geng.empty() || mpirun.empty()) GTEST_SKIP() << "needs nauty-geng and a build on MPI";
  scratch dir;
  ASSERT_EQ(dir.run("'" + geng + "' -q 8 7:7 | head -40 > q.g6 && '" + geng + "' -q 8 > all.g6").status, 0);
  const std::string command = "mates --threads 1 --matrix A,L,Q q.g6";
  const run_result alone = dir.run(search + command);
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_NE(alone.out.find(" : mates "), std::string::npos);
  const run_result among = dir.run(search + command + " --among all.g6");
  ASSERT_EQ(among.status, 0) << among.err;
  for (int p : {2, 3}) {
    const std::string ranks = "'" + mpirun + "' --allow-run-as-root --oversubscribe --mca btl_vader_single_copy_mechanism none" +
                              " --mca orte_tmpdir_base \"$PWD/.ompi\" -np " + std::to_string(p) + " " + search;
    const run_result split = dir.run(ranks + command);
    ASSERT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.out, alone.out) << p << " ranks";
    const run_result split_among = dir.run(ranks + command + " --among all.g6");
    ASSERT_EQ(split_among.status, 0) << split_among.err;
    EXPECT_EQ(split_among.out, among.out) << p << " ranks, --among";
  }
}

// The pair lines "g1, g2 : d" of text whose distance passes keep.
std::vector<std::string> pair_lines(const std::string& text, const std::function<bool(long double)>& keep) {
  std::vector<std::string> kept;
  for (const std::string& line : lines_of(text)) {
    if (keep(std::strtold(line.c_str() + line.rfind(" : ") + 3, nullptr))) kept.push_back(line);
  }
  return kept;
}

// --min D against every pair (below a bound past every distance): below
// (and --count) and nearest keep exactly the pairs above D + 1e-11, nearest
// the first K of them in the order of pairs (all of them for a K past them), and neighbours gives each graph its nearest
// graphs among those, on every graph of 6 vertices (cospectral pairs at 0
// among them) and a floor of 0 and of 0.5.
TEST(MinDistance, PairCommandsLeaveOutThePairsAtOrBelowTheFloor) {
  scratch dir;
  std::string text;
  for (const std::string& line : search_test::all_graphs(6)) text += line + "\n";
  dir.write("g.g6", text);
  for (const char* matrix : {"A", "Q"}) {
    const run_result all = dir.run(search + "below 1e6 g.g6 --matrix " + matrix);
    ASSERT_EQ(all.status, 0) << all.err;
    for (const long double floor : {0.0L, 0.5L}) {
      std::ostringstream written;
      written << static_cast<double>(floor);
      const std::string min = " --min " + written.str() + " --matrix " + matrix;
      const auto above = [floor](long double d) { return d > floor + static_cast<long double>(1e-11); };
      const std::vector<std::string> expected = pair_lines(all.out, above);
      const run_result below = dir.run(search + "below 3 g.g6" + min);
      ASSERT_EQ(below.status, 0) << below.err;
      const std::vector<std::string> below_3 = pair_lines(all.out, [&](long double d) { return above(d) && d < 3; });
      EXPECT_EQ(lines_of(below.out), below_3) << min;
      // --count counts the same pairs, from the groups of equal spectra.
      const run_result count = dir.run(search + "below 3 --count g.g6" + min);
      ASSERT_EQ(count.status, 0) << count.err;
      EXPECT_EQ(count.out, std::to_string(below_3.size()) + "\n") << min;
      // A K past the pairs above the floor gives all of them.
      const run_result every = dir.run(search + "nearest 100000 g.g6" + min);
      ASSERT_EQ(every.status, 0) << every.err;
      EXPECT_EQ(lines_of(every.out), expected) << min;
      const run_result nearest = dir.run(search + "nearest 50 g.g6" + min);
      ASSERT_EQ(nearest.status, 0) << nearest.err;
      EXPECT_EQ(lines_of(nearest.out), std::vector<std::string>(expected.begin(), expected.begin() + 50)) << min;
      // The radius search's first round starts at the estimate above the
      // floor: the first K for a K of one pair, a few, and a K past them.
      for (const std::size_t k : {1U, 7U}) {
        const run_result first = dir.run(search + "nearest " + std::to_string(k) + " g.g6" + min);
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(lines_of(first.out), std::vector<std::string>(expected.begin(), expected.begin() + k)) << min;
      }
      // Each graph's least distance above the floor, from every pair.
      std::map<std::string, long double> least;
      for (const std::string& line : expected) {
        const std::size_t comma = line.find(", ");
        const std::size_t colon = line.rfind(" : ");
        const long double d = std::strtold(line.c_str() + colon + 3, nullptr);
        for (const std::string& g : {line.substr(0, comma), line.substr(comma + 2, colon - comma - 2)}) {
          if (least.count(g) == 0 || d < least[g]) least[g] = d;
        }
      }
      const run_result neighbours = dir.run(search + "neighbours g.g6" + min);
      ASSERT_EQ(neighbours.status, 0) << neighbours.err;
      std::size_t graphs = 0;
      for (const std::string& line : lines_of(neighbours.out)) {
        const std::size_t first = line.find(" : ");
        const std::size_t last = line.rfind(" : ");
        if (first == std::string::npos || first == last) continue;  // the summary
        ++graphs;
        const std::string g = line.substr(0, first);
        EXPECT_EQ(std::strtold(line.c_str() + last + 3, nullptr), least.at(g)) << line;
      }
      EXPECT_EQ(graphs, least.size()) << min;
    }
  }
}

// closest K --among every graph on 6 vertices, against every pair: for a
// few graphs, the K nearest others (ties by place, all ties at the K-th),
// never the graph itself; with --min 0 none at distance 0; and from geng
// the same lines as --among geng's own output.
TEST(Closest, NearestGraphsAgainstEveryPair) {
  scratch dir;
  const std::vector<std::string> graphs = search_test::all_graphs(6);
  std::string text;
  for (const std::string& line : graphs) text += line + "\n";
  dir.write("all.g6", text);
  const run_result all = dir.run(search + "below 1e6 all.g6 --matrix A");
  ASSERT_EQ(all.status, 0) << all.err;
  const std::vector<int> queries = {1, 40, 77, 120, 156};
  std::string query_text;
  for (const int q : queries) query_text += graphs[q - 1] + "\n";
  dir.write("q.g6", query_text);
  for (const std::string min : {"", " --min 0"}) {
    std::string expected;
    for (std::size_t k = 0; k < queries.size(); ++k) {
      std::vector<std::pair<long double, int>> others;  // (d, number), the order of the answer
      std::map<int, std::string> text_of;
      for (const std::string& line : lines_of(all.out)) {
        const std::size_t comma = line.find(", ");
        const std::size_t colon = line.rfind(" : ");
        const int a = std::stoi(line.substr(0, comma));
        const int b = std::stoi(line.substr(comma + 2, colon - comma - 2));
        if (a != queries[k] && b != queries[k]) continue;
        const long double d = std::strtold(line.c_str() + colon + 3, nullptr);
        if (!min.empty() && !(d > static_cast<long double>(1e-11))) continue;
        const int other = a == queries[k] ? b : a;
        others.push_back({d, other});
        text_of[other] = line.substr(colon);
      }
      std::sort(others.begin(), others.end());
      for (std::size_t j = 0; j < others.size() && (j < 3 || others[j].first == others[2].first); ++j) {
        expected += std::to_string(k + 1) + ", " + std::to_string(others[j].second) + text_of[others[j].second] + "\n";
      }
    }
    const run_result mine = dir.run(search + "closest 3 --matrix A --among all.g6 q.g6" + min);
    ASSERT_EQ(mine.status, 0) << mine.err;
    EXPECT_EQ(mine.out, expected) << min;
  }
  if (geng.empty()) return;
  ASSERT_EQ(dir.run("'" + geng + "' -q 6 > geng6.g6").status, 0);
  const run_result from_geng = dir.run(search + "closest 4 --names graph6 q.g6");
  const run_result among_geng = dir.run(search + "closest 4 --names graph6 q.g6 --among geng6.g6");
  ASSERT_EQ(from_geng.status, 0) << from_geng.err;
  EXPECT_EQ(from_geng.out, among_geng.out);
  EXPECT_GE(lines_of(from_geng.out).size(), 4 * queries.size());
}

// Under mpirun the candidates' spectra are shared out over the ranks and
// rank 0 joins the answers: the same output on 1, 2 and 3 ranks, from geng
// and from --among, with ties at the K-th (K = 5 on 7 vertices has many).
TEST(Closest, SameOutputUnderMpirun) {
  if (geng.empty() || mpirun.empty()) GTEST_SKIP() << "needs nauty-geng and a build on MPI";
  scratch dir;
  ASSERT_EQ(dir.run("'" + geng + "' -q 7 > all.g6 && sed -n '1p;300p;1044p' all.g6 > q.g6").status, 0);
  for (const std::string command : {"closest 5 --matrix L q.g6", "closest 5 --matrix A --among all.g6 q.g6",
                                    "closest 2 --matrix Q --min 0 --among all.g6 q.g6"}) {
    const run_result alone = dir.run(search + command);
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_GE(lines_of(alone.out).size(), 6U) << command;
    for (int p : {1, 2, 3}) {
      const std::string ranks = "'" + mpirun +
                                "' --allow-run-as-root --oversubscribe --mca btl_vader_single_copy_mechanism none" +
                                " --mca orte_tmpdir_base \"$PWD/.ompi\" -np " + std::to_string(p) + " " + search;
      const run_result split = dir.run(ranks + command);
      ASSERT_EQ(split.status, 0) << split.err;
      EXPECT_EQ(split.out, alone.out) << command << ", " << p << " ranks";
    }
  }
}

// A bad command line: status 1, one line naming what is wrong, nothing on
// standard output.
TEST(PerGraph, BadCommandLinesAreRefused) {
  scratch dir;
  spectral::graph6::graph big;
  big.order = 33;
  dir.write("big.g6", spectral::graph6::encode(big) + "\n");
  dir.write("q.g6", "Dl?\n");
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"mates --matrix A,X q.g6", "--matrix takes A, L, Q, S, N, D, DL, DQ or AC, or a comma list of them, not \"A,X\""},
      {"mates --matrix A,A q.g6", "--matrix names A twice"},
      {"mates --matrix A, q.g6", "--matrix takes A, L, Q, S, N, D, DL, DQ or AC, or a comma list of them, not \"A,\""},
      {"polynomial --matrix A,L q.g6", "a list of matrices belongs to cospectral and mates"},
      {"mates --matrix A,N q.g6", "mates takes --matrix A, L, Q or S, not \"N\""},
      {"polynomial --matrix AC q.g6", "polynomial takes one polynomial: AC is two (give A, or A of the complement)"},
      {"cospectral --among q.g6 q.g6", "--among belongs to mates and closest"},
      {"mates --parts 2 q.g6", "mates reads its graphs in one pass: no --parts, --part, --checkpoint or --geng"},
      {"below 1 --min x q.g6", "--min takes a number, not \"x\""},
      {"cospectral --min 0 q.g6", "--min belongs to below, nearest, neighbours and closest"},
      {"closest 0 q.g6", "closest takes a positive whole number, not \"0\""},
      {"closest q.g6", "closest takes a positive whole number, not \"q.g6\""},
      {"mates big.g6", "graph 1 has 33 vertices: nauty-geng makes graphs of at most 32 (give the candidates with --among)"},
  };
  for (const auto& c : cases) {
    const run_result r = dir.run(search + c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(r.out, "") << c.arguments;
    EXPECT_EQ(lines_of(r.err).at(0), "spectral_search: " + c.message) << c.arguments;
  }
}

}  // namespace
