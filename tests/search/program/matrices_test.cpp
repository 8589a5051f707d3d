// The matrices beyond A, L, Q and S through the program: the table of
// several matrices byte for byte, graphs that are not connected under D,
// DL and DQ (a warning each, a count, exit status 3; --connected leaves
// them out silently), the distance commands agreeing with the exact keys,
// and the published generalized-spectrum counts.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "graph6.h"
#include "search_fixture.h"

namespace {

using search_test::run_result;
using search_test::scratch;

const std::string search = std::string("'") + SEARCH_PROGRAM + "'";

std::string graph6_of(int order, const std::vector<std::pair<int, int>>& edges) {
  spectral::graph6::graph g;
  g.order = order;
  for (const auto& [i, j] : edges) g.connect(i, j);
  return spectral::graph6::encode(g);
}

// K_{1,4} and C_4 + K_1 (A-cospectral; the second not connected), P_5 twice
// (read as two graphs: --keep-copies).
const std::string kept = search + " --keep-copies";
struct fixture {
  scratch dir;
  fixture() {
    const std::string star = graph6_of(5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
    const std::string square = graph6_of(5, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    const std::string path = graph6_of(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
    dir.write("graphs.g6", star + "\n" + square + "\n" + path + "\n" + path + "\n");
  }
};

const std::string warning = "spectral_search: graph 2 (line 2): not connected, so it has no distance matrix; skipped\n";
const std::string skipped_one =
    "spectral_search: 1 graph not connected skipped in all (D, DL and DQ take connected graphs only)\n";

TEST(MatrixTable, OneRowPerMatrixThenTheGraphsNoMatrixDetermines) {
  fixture f;
  const std::string table =
      "matrix  graphs  with a mate  classes  largest class\n"
      "A            4            4        2              2\n"
      "D            3            2        1              2\n"
      "graphs with a mate for every matrix (A,D): 2\n";
  const run_result plain = f.dir.run(kept + " cospectral --matrix A,D graphs.g6");
  EXPECT_EQ(plain.status, 3);
  EXPECT_EQ(plain.out, table);
  EXPECT_EQ(plain.err, warning + skipped_one);
  const run_result listed = f.dir.run(kept + " cospectral --matrix A,D --list graphs.g6");
  EXPECT_EQ(listed.out, table + "classes of A:\n1 2\n3 4\nclasses of D:\n3 4\n");
  const run_result connected = f.dir.run(kept + " cospectral --matrix A,D --connected graphs.g6");
  EXPECT_EQ(connected.status, 0);
  EXPECT_EQ(connected.err, "");
  EXPECT_EQ(connected.out,
            "matrix  graphs  with a mate  classes  largest class\n"
            "A            3            2        1              2\n"
            "D            3            2        1              2\n"
            "graphs with a mate for every matrix (A,D): 2\n");
}

TEST(MatrixTable, ASingleDistanceMatrixSkipsEachGraphThatIsNotConnected) {
  fixture f;
  const std::string counts =
      "graphs: 3\n"
      "graphs with a cospectral mate: 2\n"
      "distinct spectra: 2\n"
      "classes of cospectral graphs: 1\n"
      "classes of 2 graphs: 1\n";
  for (const char* command : {"cospectral --matrix D", "cospectral --matrix DL", "cospectral --matrix DQ"}) {
    const run_result r = f.dir.run(kept + " " + command + " graphs.g6");
    EXPECT_EQ(r.status, 3) << command;
    EXPECT_EQ(r.out, counts) << command;
    EXPECT_EQ(r.err, warning + skipped_one) << command;
  }
  const run_result near = f.dir.run(kept + " below 1e-9 --matrix D graphs.g6");
  EXPECT_EQ(near.status, 3);
  EXPECT_EQ(near.out, "3, 4 : 0\n");
  // --connected, in one pass and in parts (a checkpoint records it, and a
  // rerun reads the run back from there).
  for (const char* how : {"", " --parts 2", " --parts 2 --checkpoint ck", " --parts 2 --checkpoint ck"}) {
    const run_result connected = f.dir.run(kept + " cospectral --matrix DL --connected graphs.g6" + how);
    EXPECT_EQ(connected.status, 0) << how;
    EXPECT_EQ(connected.out, counts) << how;
    EXPECT_EQ(connected.err.find("not connected"), std::string::npos) << how;
  }
  // Matrices that take every graph warn of none.
  const run_result n = f.dir.run(kept + " cospectral --matrix N graphs.g6");
  EXPECT_EQ(n.status, 0);
  EXPECT_EQ(n.err, "");
}

TEST(MatrixTable, AHasNoDistanceCommands) {
  fixture f;
  const run_result r = f.dir.run(search + " nearest 1 --matrix AC graphs.g6");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
}

// For every new matrix with a spectrum: the graphs in classes of two or
// more are those in pairs below 1e-9 (the connected graphs on 7 vertices:
// on 6, D and DL determine every graph).
TEST(MatrixTable, DistanceCommandsAgreeWithTheExactKeys) {
  const std::string geng = NAUTY_GENG;
  if (geng.empty()) GTEST_SKIP() << "nauty-geng not installed";
  scratch dir;
  dir.run("'" + geng + "' -qc 7 > graphs.g6");
  for (const char* matrix : {"N", "D", "DL", "DQ"}) {
    const std::string m = std::string(" --matrix ") + matrix + " --connected graphs.g6";
    const run_result classes = dir.run(search + " cospectral --list" + m);
    ASSERT_EQ(classes.status, 0) << classes.err;
    const std::set<int> in_classes = search_test::graphs_in_classes(classes.out);
    EXPECT_FALSE(in_classes.empty()) << matrix;
    for (const char* command : {" below 1e-9", " nearest 200"}) {
      const run_result near = dir.run(search + command + m);
      ASSERT_EQ(near.status, 0) << near.err;
      std::set<int> in_pairs;
      std::istringstream pairs(near.out);
      int a = 0;
      int b = 0;
      char comma = 0;
      char colon = 0;
      long double d = 0;
      while (pairs >> a >> comma >> b >> colon >> d) {
        if (d >= 1e-9L) continue;
        in_pairs.insert(a);
        in_pairs.insert(b);
      }
      EXPECT_EQ(in_pairs, in_classes) << matrix << command;
    }
  }
}

// Haemers and Spence: graphs with a generalized-spectrum mate, 40 on 7
// vertices and 1,166 on 8; and --geng --connected asks geng for connected
// graphs only (the same counts as geng -c piped in).
TEST(MatrixTable, PublishedGeneralizedSpectrumCounts) {
  const std::string geng = NAUTY_GENG;
  if (geng.empty()) GTEST_SKIP() << "nauty-geng not installed";
  scratch dir;
  for (const auto& [order, expected] : {std::pair{7, "40"}, std::pair{8, "1166"}}) {
    const run_result r = dir.run("'" + geng + "' -q " + std::to_string(order) + " | " + search + " cospectral --matrix AC");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(std::string("graphs with a cospectral mate: ") + expected + "\n"), std::string::npos) << r.out;
  }
  const run_result piped = dir.run("'" + geng + "' -qc 7 | " + search + " cospectral --matrix DL");
  const run_result generated = dir.run(search + " cospectral --matrix DL --geng 7 --connected");
  ASSERT_EQ(generated.status, 0) << generated.err;
  EXPECT_EQ(generated.out, piped.out);
  EXPECT_NE(piped.out.find("graphs: 853\n"), std::string::npos) << piped.out;
}

}  // namespace
