// Godsil–McKay switching: the classic pair built by hand (the 6-cycle with
// an isolated vertex, switched into the subdivided star K1,3), the sets the
// rules refuse, and cospectral --explain's engine against a plain search
// written here: every even vertex set of every graph on 6 and 7 (and 8)
// vertices tried with an adjacency matrix, each switched graph checked to
// keep the matrix's polynomial, and the pairs, the smallest sets and the
// verdicts compared with the engine's.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "arithmetic/canonical_form.h"
#include "arithmetic/char_poly.h"
#include "commands/switching.h"
#include "commands/switching_classes.h"
#include "input/memory_source.h"
#include "search_fixture.h"

namespace spectral::search {
namespace {

const std::string geng = NAUTY_GENG;

graph from_edges(int n, const std::vector<std::pair<int, int>>& edges) {
  graph g;
  g.order = n;
  for (const auto& [a, b] : edges) g.connect(a, b);
  return g;
}

std::vector<unsigned char> key_of(const graph& g, matrix_kind kind) {
  std::vector<unsigned char> key;
  append_poly_key(g, kind, key);
  return key;
}

graph complement(const graph& g) {
  graph out = g;
  for (int i = 0; i < g.order; ++i) out.rows[i] = ~g.rows[i] & ((std::uint64_t{1} << g.order) - 1) & ~(std::uint64_t{1} << i);
  return out;
}

vertex_set set_of(std::initializer_list<int> vertices) {
  vertex_set c = 0;
  for (const int v : vertices) c |= vertex_set{1} << v;
  return c;
}

TEST(Switching, TheSixCycleAndAnIsolatedVertexSwitchIntoTheSubdividedStar) {
  // C6 = 0-5-2-4-1-6-0 and vertex 3 alone; C = {0,1,2,3} is independent
  // and each of 4, 5, 6 sees two of it.
  const graph cycle = from_edges(7, {{0, 5}, {0, 6}, {1, 4}, {1, 6}, {2, 4}, {2, 5}});
  const graph star = from_edges(7, {{3, 4}, {3, 5}, {3, 6}, {0, 4}, {1, 5}, {2, 6}});
  const vertex_set c = set_of({0, 1, 2, 3});
  ASSERT_TRUE(is_switching_set(cycle, c, switching_rule::godsil_mckay));
  ASSERT_TRUE(switching_changes(cycle, c));
  const graph image = switched(cycle, c);
  EXPECT_EQ(canonical_form(image), canonical_form(star));
  EXPECT_NE(canonical_form(cycle), canonical_form(star));
  EXPECT_EQ(canonical_form(switched(image, c)), canonical_form(cycle));  // an involution
  EXPECT_EQ(key_of(cycle, matrix_kind::adjacency), key_of(star, matrix_kind::adjacency));
  EXPECT_EQ(key_of(complement(cycle), matrix_kind::adjacency), key_of(complement(star), matrix_kind::adjacency));
  // Vertex 3 has degree 0 and the others 2: not a set for L and Q, whose
  // spectra indeed differ.
  EXPECT_FALSE(is_switching_set(cycle, c, switching_rule::laplacian));
  EXPECT_FALSE(is_switching_set(cycle, c, switching_rule::equal_degrees));
  EXPECT_NE(key_of(cycle, matrix_kind::laplacian), key_of(star, matrix_kind::laplacian));
  EXPECT_EQ(switching_sets(cycle, switching_rule::godsil_mckay).front(), c);  // the least mask of the least size

  const class_explanation why = explain_class({cycle, star}, switching_rule::godsil_mckay);
  EXPECT_EQ(why.verdict, class_verdict::explained);
  ASSERT_EQ(why.pairs.size(), 1U);
  EXPECT_EQ(why.pairs[0].set, c);
  EXPECT_EQ(why.smallest_set, (std::vector<int>{4, 4}));
  EXPECT_EQ(explain_class({cycle, star}, switching_rule::equal_degrees).verdict, class_verdict::not_explained);
}

TEST(Switching, WhichSetsEachRuleTakes) {
  const graph c4 = from_edges(6, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  graph pendant = c4;
  pendant.connect(4, 0);
  graph half = c4;  // 4 sees 0 and 1: the degrees on C are 3, 3, 2, 2
  half.connect(4, 0);
  half.connect(4, 1);
  graph balanced = half;  // and 5 sees 2 and 3: all 3
  balanced.connect(5, 2);
  balanced.connect(5, 3);
  // The path 0-1-2-3, with 4 joined to its ends and 5 to its middle.
  const graph path = from_edges(6, {{0, 1}, {1, 2}, {2, 3}, {4, 0}, {4, 3}, {5, 1}, {5, 2}});
  struct set_case {
    const graph& g;
    vertex_set c;
    bool godsil_mckay;
    bool laplacian;
    bool equal_degrees;
    const char* why;
  };
  const vertex_set square = set_of({0, 1, 2, 3});
  const set_case cases[] = {
      {half, square, true, false, false, "4 sees half of C; 0 and 1 have a neighbour outside, 2 and 3 none"},
      {balanced, square, true, true, true, "C regular, one neighbour outside each"},
      {path, square, false, true, false, "one neighbour outside each, but the path is not regular"},
      {pendant, square, false, false, false, "4 sees 1 of 4"},
      {half, set_of({0, 1, 2}), false, false, false, "odd"},
      {half, set_of({0, 1, 2, 3, 4, 6}), false, false, false, "a vertex the graph does not have"},
      {half, 0, false, false, false, "empty"},
  };
  for (const set_case& t : cases) {
    EXPECT_EQ(is_switching_set(t.g, t.c, switching_rule::godsil_mckay), t.godsil_mckay) << t.why;
    EXPECT_EQ(is_switching_set(t.g, t.c, switching_rule::laplacian), t.laplacian) << t.why;
    EXPECT_EQ(is_switching_set(t.g, t.c, switching_rule::equal_degrees), t.equal_degrees) << t.why;
  }
  // C4 itself is a switching set of C4 but changes nothing.
  EXPECT_FALSE(switching_changes(c4, square));
  EXPECT_TRUE(switching_changes(half, square));
}

// The plain search: a graph as a 0/1 matrix, every even set from 2 to n.
using matrix = std::vector<std::vector<int>>;

matrix matrix_of(const graph& g) {
  matrix a(g.order, std::vector<int>(g.order, 0));
  for (int i = 0; i < g.order; ++i) {
    for (int j = 0; j < g.order; ++j) a[i][j] = g.adjacent(i, j) ? 1 : 0;
  }
  return a;
}

// The switched matrix, or nothing when `in` is not a switching set: C
// regular inside for A, of equal degrees too for Q, with each vertex of C
// of as many neighbours outside for L.
std::optional<matrix> plain_switch(const matrix& a, const std::vector<bool>& in, switching_rule rule) {
  const int n = static_cast<int>(a.size());
  int b = 0;
  for (const bool x : in) b += x ? 1 : 0;
  std::set<int> inner;
  std::set<int> degrees;
  std::set<int> outer;
  std::vector<int> seen(n, 0);
  for (int v = 0; v < n; ++v) {
    int degree = 0;
    for (int u = 0; u < n; ++u) {
      degree += a[v][u];
      if (in[u]) seen[v] += a[v][u];
    }
    if (in[v]) {
      inner.insert(seen[v]);
      degrees.insert(degree);
      outer.insert(degree - seen[v]);
    }
  }
  const bool regular = inner.size() == 1;
  const bool ok = rule == switching_rule::godsil_mckay ? regular
                  : rule == switching_rule::laplacian  ? outer.size() == 1
                                                       : regular && degrees.size() == 1;
  if (!ok) return std::nullopt;
  matrix out = a;
  for (int w = 0; w < n; ++w) {
    if (in[w]) continue;
    if (seen[w] != 0 && 2 * seen[w] != b && seen[w] != b) return std::nullopt;
    if (2 * seen[w] != b) continue;
    for (int v = 0; v < n; ++v) {
      if (in[v]) out[v][w] = out[w][v] = 1 - a[v][w];
    }
  }
  return out;
}

graph graph_of(const matrix& a) {
  graph g;
  g.order = static_cast<int>(a.size());
  for (int i = 0; i < g.order; ++i) {
    for (int j = i + 1; j < g.order; ++j) {
      if (a[i][j] != 0) g.connect(i, j);
    }
  }
  return g;
}

struct plain_answer {
  std::set<std::pair<std::string, std::string>> pairs;  // canonical forms, the lesser first
  std::map<std::string, int> smallest_set;              // canonical form -> least b
};

plain_answer plain_search(const std::vector<graph>& graphs, matrix_kind kind, switching_rule rule) {
  plain_answer answer;
  for (const graph& g : graphs) {
    const std::string own = canonical_form(g);
    const matrix a = matrix_of(g);
    const int n = g.order;
    for (int b = 2; b <= n; b += 2) {
      for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << n); ++mask) {
        if (__builtin_popcountll(mask) != b) continue;
        std::vector<bool> in(n);
        for (int v = 0; v < n; ++v) in[v] = (mask >> v & 1U) != 0;
        const std::optional<matrix> s = plain_switch(a, in, rule);
        if (!s) continue;
        const graph image = graph_of(*s);
        // What the switching promises, checked on every set.
        EXPECT_EQ(key_of(image, kind), key_of(g, kind)) << graph6::encode(g) << " on " << mask;
        const std::string form = canonical_form(image);
        if (form == own) continue;
        answer.pairs.insert(std::minmax(own, form));
        if (answer.smallest_set.count(own) == 0) answer.smallest_set[own] = b;
      }
    }
  }
  return answer;
}

// What the engine hands its printer, kept.
struct kept_answer : switching_sink {
  std::vector<std::vector<std::int64_t>> classes;
  std::vector<class_explanation> explanations;
  switching_totals all;
  void counts(const cospectral_counts&) override {}
  void one_class(const std::vector<named_graph>& members, const class_explanation& why) override {
    classes.emplace_back();
    for (const named_graph& g : members) classes.back().push_back(g.number);
    explanations.push_back(why);
  }
  void totals(const switching_totals& totals, switching_rule) override { all = totals; }
};

std::vector<graph> graphs_on(int n, const search_test::scratch& dir) {
  std::vector<std::string> lines;
  if (n <= 6) {
    lines = search_test::all_graphs(n);
  } else {
    const search_test::run_result r = dir.run("'" + geng + "' -q " + std::to_string(n));
    EXPECT_EQ(r.status, 0) << r.err;
    lines = search_test::lines_of(r.out);
  }
  std::vector<graph> graphs(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) graph6::decode_line(lines[k], graphs[k]);
  return graphs;
}

TEST(Switching, TheEngineFindsWhatEveryVertexSetOfEveryGraphGives) {
  search_test::scratch dir;
  struct order_case {
    int n;
    matrix_kind kind;
  };
  const order_case cases[] = {{6, matrix_kind::adjacency}, {7, matrix_kind::adjacency},
                              {7, matrix_kind::laplacian}, {7, matrix_kind::seidel},
                              {8, matrix_kind::adjacency}, {8, matrix_kind::signless_laplacian}};
  for (const order_case& oc : cases) {
    if (oc.n > 6 && geng.empty()) GTEST_SKIP() << "nauty-geng is not installed";
    SCOPED_TRACE(std::to_string(oc.n) + " vertices, " + matrix_letter(oc.kind));
    const std::vector<graph> graphs = graphs_on(oc.n, dir);
    const switching_rule rule = *switching_rule_for(oc.kind);
    const plain_answer plain = plain_search(graphs, oc.kind, rule);

    question asked;
    asked.matrix = oc.kind;
    asked.list = true;
    asked.explain = true;
    graph_input input(std::make_unique<memory_source>(graphs));
    kept_answer engine;
    explain_cospectral(asked, input, 2, engine);

    std::set<std::pair<std::string, std::string>> pairs;
    std::map<std::string, int> smallest;
    std::map<int, std::uint64_t> by_size;
    switching_totals recounted;
    for (std::size_t k = 0; k < engine.classes.size(); ++k) {
      const std::vector<std::int64_t>& members = engine.classes[k];
      const class_explanation& why = engine.explanations[k];
      for (const switching_pair& p : why.pairs) {
        const graph& first = graphs[members[p.first] - 1];
        const graph& second = graphs[members[p.second] - 1];
        // Each reported switching, redone by the plain switch.
        std::vector<bool> in(first.order);
        for (int v = 0; v < first.order; ++v) in[v] = (p.set >> v & 1U) != 0;
        const std::optional<matrix> s = plain_switch(matrix_of(first), in, rule);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(canonical_form(graph_of(*s)), canonical_form(second));
        pairs.insert(std::minmax(canonical_form(first), canonical_form(second)));
      }
      for (std::size_t m = 0; m < members.size(); ++m) {
        if (why.smallest_set[m] > 0) smallest[canonical_form(graphs[members[m] - 1])] = why.smallest_set[m];
      }
      // Explained exactly when the pairs join every member.
      std::set<std::uint32_t> seen = {0};
      for (std::size_t before = 0; before != seen.size();) {
        before = seen.size();
        for (const switching_pair& p : why.pairs) {
          if (seen.count(p.first) + seen.count(p.second) > 0) seen.insert({p.first, p.second});
        }
      }
      const class_verdict expected = why.pairs.empty()                ? class_verdict::not_explained
                                     : seen.size() == members.size() ? class_verdict::explained
                                                                      : class_verdict::partly_explained;
      EXPECT_EQ(why.verdict, expected) << "class " << k;
      recounted.add(why);
    }
    EXPECT_EQ(pairs, plain.pairs);
    EXPECT_EQ(smallest, plain.smallest_set);
    for (const auto& [form, b] : plain.smallest_set) ++by_size[b];
    EXPECT_EQ(engine.all.graphs_by_smallest_set, by_size);
    EXPECT_EQ(engine.all.explained + engine.all.partly_explained + engine.all.not_explained, engine.classes.size());
    EXPECT_EQ(engine.all.switched_graphs, recounted.switched_graphs);
    EXPECT_EQ(engine.all.unexplained_graphs, recounted.unexplained_graphs);
  }
}

}  // namespace
}  // namespace spectral::search
