// The table of several matrices over graphs made by geng inside: the keys
// without the coefficients a class fixes, the shares that split a class,
// and the table itself against the one-matrix command over nauty-geng's
// output, on any threads, memory and number of shares, and resumed from
// the classes a log kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "arithmetic/char_poly.h"
#include "arithmetic/graph_matrices.h"
#include "commands/class_keys.h"
#include "commands/cospectral.h"
#include "commands/cospectral_generated_table.h"
#include "commands/key_shares.h"
#include "error.h"
#include "input/geng_in_process.h"
#include "input/geng_source.h"

namespace spectral::search {
namespace {

using bytes = std::vector<unsigned char>;

std::vector<graph> all_graphs(int n) {
  std::vector<graph> made;
  generate_graphs({n, -1, false, 0, 1}, [&](const graph& g) { made.push_back(g); });
  return made;
}

bytes full_key(const graph& g, matrix_kind kind) {
  bytes key;
  append_poly_key(g, kind, key);
  return key;
}

bytes class_key(const graph& g, matrix_kind kind, bool edge_classed) {
  bytes scratch;
  bytes key;
  make_class_key(g, kind, edge_classed, scratch, key);
  return key;
}

int edges_of(const graph& g) {
  int twice = 0;
  for (int i = 0; i < g.order; ++i) twice += g.degree(i);
  return twice / 2;
}

// Over every graph on 7 vertices, for each column's matrix: two graphs of
// an edge class have equal class keys exactly when their polynomials are
// equal (for AC: the complement's), and the same over all graphs at once
// with the keys of no edge class; mates always fall in one share, and the
// shares do split the graphs.
TEST(GeneratedTable, ClassKeysAndSharesKeepMatesTogether) {
  if (!geng_in_process_available()) GTEST_SKIP() << "no geng inside this build";
  const std::vector<graph> graphs = all_graphs(7);
  const matrix_kind kinds[] = {matrix_kind::adjacency, matrix_kind::laplacian, matrix_kind::signless_laplacian,
                               matrix_kind::generalized, matrix_kind::seidel, matrix_kind::normalized_laplacian};
  for (const matrix_kind kind : kinds) {
    std::map<std::pair<int, bytes>, bytes> in_class;  // (edges, full key) -> class key
    std::map<bytes, bytes> overall;
    std::map<bytes, int> share_of;
    std::set<int> shares;
    for (const graph& g : graphs) {
      const bytes full = kind == matrix_kind::generalized ? full_key(complement(g), matrix_kind::adjacency)
                                                          : full_key(g, kind);
      in_class.emplace(std::make_pair(edges_of(g), full), class_key(g, kind, true));
      overall.emplace(full, class_key(g, kind, false));
      const bytes mates = full_key(g, kind);
      const int share = key_share(walk_counts(g), kind, 5);
      shares.insert(share);
      EXPECT_EQ(share_of.emplace(mates, share).first->second, share) << matrix_letter(kind);
    }
    std::set<std::pair<int, bytes>> distinct_in_class;
    for (const auto& [at, key] : in_class) distinct_in_class.insert({at.first, key});
    EXPECT_EQ(distinct_in_class.size(), in_class.size()) << matrix_letter(kind);
    std::set<bytes> distinct;
    for (const auto& [full, key] : overall) distinct.insert(key);
    EXPECT_EQ(distinct.size(), overall.size()) << matrix_letter(kind);
    const bool has_share = kind != matrix_kind::seidel && kind != matrix_kind::normalized_laplacian;
    EXPECT_EQ(shares.size(), has_share ? 5U : 1U) << matrix_letter(kind);
  }
  // The AC key is A's and the complement's, one after the other.
  const graph& g = graphs[500];
  bytes both = full_key(g, matrix_kind::adjacency);
  const bytes c = full_key(complement(g), matrix_kind::adjacency);
  both.insert(both.end(), c.begin(), c.end());
  EXPECT_EQ(both, full_key(g, matrix_kind::generalized));
}

struct recorded_table : cospectral_table_sink {
  std::vector<matrix_row> rows;
  std::uint64_t everywhere = 0;
  void table(const std::vector<matrix_row>& r, std::uint64_t all) override {
    rows = r;
    everywhere = all;
  }
  void classes_of(matrix_kind) override {}
  void one_class(const std::vector<named_graph>&) override {}
};

// Each matrix alone over nauty-geng's output: its row, and the graphs
// (graph6) with a mate, whose intersection is the table's last count.
struct expected_table {
  std::vector<matrix_row> rows;
  std::uint64_t everywhere = 0;
};

struct listed_classes : cospectral_sink {
  cospectral_counts found;
  std::uint64_t largest = 0;
  std::set<std::string> with_mate;
  void counts(const cospectral_counts& c) override { found = c; }
  void one_class(const std::vector<named_graph>& members) override {
    largest = std::max<std::uint64_t>(largest, members.size());
    for (const named_graph& g : members) with_mate.emplace(g.graph6);
  }
};

expected_table one_matrix_at_a_time(int n, bool connected, const std::vector<matrix_kind>& matrices) {
  expected_table expected;
  std::map<std::string, std::size_t> mates;
  for (const matrix_kind kind : matrices) {
    question asked;
    asked.matrix = kind;
    asked.list = true;
    asked.names = naming::graph6;
    listed_classes found;
    graph_input read(std::make_unique<geng_source>(n, 0, 1, connected));
    find_cospectral(asked, read, 2, found);
    expected.rows.push_back({kind, found.found, found.largest});
    for (const std::string& g : found.with_mate) ++mates[g];
  }
  for (const auto& [g, count] : mates) expected.everywhere += count == matrices.size() ? 1 : 0;
  return expected;
}

void expect_same_table(const recorded_table& made, const expected_table& expected, const std::string& what) {
  EXPECT_EQ(made.everywhere, expected.everywhere) << what;
  ASSERT_EQ(made.rows.size(), expected.rows.size()) << what;
  for (std::size_t r = 0; r < made.rows.size(); ++r) {
    const matrix_row& a = made.rows[r];
    const matrix_row& b = expected.rows[r];
    const std::string row = what + " " + matrix_letter(b.kind);
    EXPECT_EQ(a.kind, b.kind) << row;
    EXPECT_EQ(a.counts.graphs, b.counts.graphs) << row;
    EXPECT_EQ(a.counts.with_mate, b.counts.with_mate) << row;
    EXPECT_EQ(a.counts.distinct, b.counts.distinct) << row;
    EXPECT_EQ(a.counts.classes, b.counts.classes) << row;
    EXPECT_EQ(a.counts.classes_of_size, b.counts.classes_of_size) << row;
    EXPECT_EQ(a.largest_class, b.largest_class) << row;
  }
}

recorded_table generated(int n, bool connected, const std::vector<matrix_kind>& matrices, int threads,
                         std::uint64_t memory, class_log* log = nullptr) {
  question asked;
  asked.matrix = matrices[0];
  asked.table = matrices;
  recorded_table made;
  cospectral_generated_table(asked, {n, connected}, threads, memory, log, made);
  return made;
}

// On 7 and 8 vertices, with the whole class in memory and with memory for
// forty thousand bytes (up to a dozen shares a class), on 1 and 3 threads.
TEST(GeneratedTable, AgreesWithEachMatrixAloneOverNautyGengsOutput) {
  if (std::string(NAUTY_GENG).empty()) GTEST_SKIP() << "nauty-geng not installed";
  if (!geng_in_process_available()) GTEST_SKIP() << "no geng inside this build";
  using k = matrix_kind;
  struct case_of {
    int order;
    bool connected;
    std::vector<matrix_kind> matrices;
  };
  const case_of cases[] = {
      {7, false, {k::adjacency, k::laplacian, k::signless_laplacian, k::generalized}},
      {8, false, {k::adjacency, k::laplacian, k::signless_laplacian, k::generalized}},
      {8, false, {k::generalized, k::signless_laplacian}},  // A for AC alone
      {7, false, {k::laplacian, k::seidel}},                // all graphs at once
      {7, true, {k::distance, k::adjacency, k::normalized_laplacian}},
  };
  for (const case_of& c : cases) {
    const expected_table expected = one_matrix_at_a_time(c.order, c.connected, c.matrices);
    for (const int threads : {1, 3}) {
      for (const std::uint64_t memory : {std::uint64_t{1} << 30, std::uint64_t{40000}}) {
        const std::string what = std::to_string(c.order) + " vertices, " + std::to_string(threads) + " threads, " +
                                 std::to_string(memory) + " bytes";
        expect_same_table(generated(c.order, c.connected, c.matrices, threads, memory), expected, what);
      }
    }
  }
}

// The published counts on 8 vertices: graphs with a mate for A, L, Q and
// the generalized spectrum.
TEST(GeneratedTable, ThePublishedCountsOnEightVertices) {
  if (!geng_in_process_available()) GTEST_SKIP() << "no geng inside this build";
  using k = matrix_kind;
  const recorded_table made =
      generated(8, false, {k::adjacency, k::laplacian, k::signless_laplacian, k::generalized}, 2, 1 << 30);
  ASSERT_EQ(made.rows.size(), 4U);
  EXPECT_EQ(made.rows[0].counts.with_mate, 1722U);
  EXPECT_EQ(made.rows[1].counts.with_mate, 1767U);
  EXPECT_EQ(made.rows[2].counts.with_mate, 1201U);
  EXPECT_EQ(made.rows[3].counts.with_mate, 1166U);
  for (const matrix_row& r : made.rows) EXPECT_EQ(r.counts.graphs, 12346U);
}

// A log that keeps the tallies in memory and stops the run (as a kill
// would) once it has recorded `stop_after` classes.
struct stopping_log : class_log {
  std::map<int, class_tally> kept;
  std::size_t stop_after = 0;
  std::optional<class_tally> recorded(int edges) override {
    const auto found = kept.find(edges);
    if (found == kept.end()) return std::nullopt;
    return found->second;
  }
  void record(int edges, const class_tally& tally) override {
    kept[edges] = tally;
    if (kept.size() == stop_after) throw error::failure("stopped");
  }
};

TEST(GeneratedTable, AResumedRunAnswersAsOneNeverStopped) {
  if (!geng_in_process_available()) GTEST_SKIP() << "no geng inside this build";
  using k = matrix_kind;
  const std::vector<matrix_kind> matrices = {k::adjacency, k::laplacian, k::generalized};
  const recorded_table whole = generated(8, false, matrices, 2, 1 << 30);
  stopping_log log;
  log.stop_after = 15;
  EXPECT_THROW(generated(8, false, matrices, 2, 1 << 30, &log), spectral::error);
  log.stop_after = 0;
  // Resumed with other threads and less memory: only the classes not kept
  // are decided.
  const recorded_table resumed = generated(8, false, matrices, 3, 40000, &log);
  EXPECT_EQ(log.kept.size(), 29U);
  expect_same_table(resumed, {whole.rows, whole.everywhere}, "resumed");
}

}  // namespace
}  // namespace spectral::search
