// The energy engine: bit for bit laplacian_energy's "energy.dat" on every
// graph up to 8 vertices, the closed forms of the field, the extremes with
// their ties, and tallies merged from any grouping giving the answers of
// one tally over all graphs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commands/energies.h"
#include "error.h"
#include "graph6.h"
#include "search_fixture.h"

namespace {

using search_test::scratch;
using spectral::search::energy_answers_asked;
using spectral::search::energy_tally;
using spectral::search::graph_energy;
using spectral::search::graph_energy_of;
using spectral::search::matrix_kind;
using spectral::graph6::graph;

const std::string geng = NAUTY_GENG;

graph decoded(const std::string& line) {
  graph g;
  EXPECT_EQ(spectral::graph6::decode_line(line, g).status, spectral::graph6::decode_status::graph) << line;
  return g;
}

// Every graph on 1 to 8 vertices from nauty-geng, or, without it, on 1 to 6.
std::vector<graph> small_graphs(const scratch& dir) {
  std::vector<graph> all;
  for (int n = 1; n <= (geng.empty() ? 6 : 8); ++n) {
    std::vector<std::string> lines;
    if (geng.empty()) {
      lines = search_test::all_graphs(n);
    } else {
      const search_test::run_result r = dir.run("'" + geng + "' -q " + std::to_string(n));
      EXPECT_EQ(r.status, 0) << r.err;
      lines = search_test::lines_of(r.out);
    }
    for (const std::string& line : lines) all.push_back(decoded(line));
  }
  return all;
}

// The tool's energy of every graph and ours: the same ten bytes of x87 value.
TEST(Energies, LaplacianEnergiesAreTheEnergyToolsBitForBit) {
  scratch dir;
  const std::vector<graph> graphs = small_graphs(dir);
  {
    std::FILE* out = std::fopen((dir.path() + "/graphs_L.txt").c_str(), "w");
    ASSERT_NE(out, nullptr);
    for (std::size_t k = 0; k < graphs.size(); ++k) {
      spectral::graph6::write_catalogue_entry(out, static_cast<long long>(k + 1), graphs[k],
                                              spectral::graph6::matrix_kind::laplacian);
    }
    ASSERT_EQ(std::fclose(out), 0);
  }
  const search_test::run_result r = dir.run(std::string("'") + LAPLACIAN_ENERGY_TOOL + "'", "4\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string records = dir.read("energy.dat");
  ASSERT_EQ(records.size(), 32 * graphs.size());
  for (std::size_t k = 0; k < graphs.size(); ++k) {
    const long double mine = graph_energy_of(graphs[k], matrix_kind::laplacian);
    ASSERT_EQ(std::memcmp(records.data() + 32 * k + 16, &mine, 10), 0)
        << "graph " << k + 1 << " (" << spectral::graph6::encode(graphs[k]) << "): " << mine;
  }
}

// Published closed forms: the star's and the complete graph's Laplacian
// energies, K_n's graph energy, and for a regular graph the Laplacian
// energy equal to the graph energy (each to rounding, the routes differ).
TEST(Energies, ClosedFormsOfTheField) {
  for (int n = 2; n <= 12; ++n) {
    graph star, complete, cycle;
    star.order = complete.order = cycle.order = n;
    for (int i = 1; i < n; ++i) star.connect(0, i);
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) complete.connect(i, j);
    }
    for (int i = 0; n >= 3 && i < n; ++i) cycle.connect(i, (i + 1) % n);
    EXPECT_NEAR(graph_energy_of(star, matrix_kind::laplacian), 2.0L * n - 4 + 4.0L / n, 1e-9) << n;
    EXPECT_NEAR(graph_energy_of(complete, matrix_kind::laplacian), 2.0L * (n - 1), 1e-9) << n;
    EXPECT_NEAR(graph_energy_of(complete, matrix_kind::adjacency), 2.0L * (n - 1), 1e-9) << n;
    if (n >= 3) {
      EXPECT_NEAR(graph_energy_of(cycle, matrix_kind::laplacian), graph_energy_of(cycle, matrix_kind::adjacency), 1e-9);
      EXPECT_NEAR(graph_energy_of(cycle, matrix_kind::signless_laplacian),
                  graph_energy_of(cycle, matrix_kind::adjacency), 1e-9);
    }
  }
  EXPECT_EQ(graph_energy_of(graph{}, matrix_kind::laplacian), 0.0L);
}

graph_energy at(long double energy, std::uint64_t position) {
  return graph_energy{energy, position, static_cast<std::int64_t>(position + 1), ""};
}

std::vector<std::uint64_t> positions(const std::vector<graph_energy>& es) {
  std::vector<std::uint64_t> out;
  for (const graph_energy& e : es) out.push_back(e.position);
  return out;
}

// The K most extreme, every graph tied with the K-th as well, most extreme
// first and ties in input order, whatever order the graphs come in.
TEST(Energies, ExtremesKeepEveryGraphTiedWithTheKth) {
  struct extreme_case {
    std::size_t k;
    bool largest;
    std::vector<std::uint64_t> expected;
  };
  // Positions 0..7 with energies 3 1 3 2 5 1 3 0.
  const long double energies[] = {3, 1, 3, 2, 5, 1, 3, 0};
  const extreme_case cases[] = {
      {1, true, {4}},       {2, true, {4, 0, 2, 6}}, {4, true, {4, 0, 2, 6}}, {5, true, {4, 0, 2, 6, 3}},
      {1, false, {7}},      {2, false, {7, 1, 5}},   {3, false, {7, 1, 5}},   {20, false, {7, 1, 5, 3, 0, 2, 6, 4}},
  };
  for (const extreme_case& c : cases) {
    for (const bool backwards : {false, true}) {
      spectral::search::extreme_energies extremes(c.k, c.largest);
      for (std::uint64_t p = 0; p < 8; ++p) {
        const std::uint64_t q = backwards ? 7 - p : p;
        extremes.add(at(energies[q], q));
      }
      EXPECT_EQ(positions(extremes.in_order(false)), c.expected) << c.k << (c.largest ? " largest" : " smallest");
    }
  }
}

energy_answers_asked everything() {
  energy_answers_asked asked;
  asked.top = 3;
  asked.bottom = 3;
  asked.width = 0.5L;
  asked.list = true;
  return asked;
}

void expect_same(const energy_tally& a, const energy_tally& b) {
  EXPECT_EQ(a.graphs(), b.graphs());
  EXPECT_EQ(a.bins(), b.bins());
  EXPECT_EQ(positions(a.largest()), positions(b.largest()));
  EXPECT_EQ(positions(a.smallest()), positions(b.smallest()));
  EXPECT_EQ(positions(a.listed()), positions(b.listed()));
  ASSERT_EQ(a.listed().size(), b.listed().size());
  for (std::size_t k = 0; k < a.listed().size(); ++k) {
    EXPECT_EQ(a.listed()[k].energy, b.listed()[k].energy);
    EXPECT_EQ(a.listed()[k].number, b.listed()[k].number);
  }
}

// A tally of all graphs and tallies of random groups of them merged (as a
// split run's parts and ranks are): the same answers.
TEST(Energies, TalliesMergedFromAnyGroupingAnswerAsOne) {
  std::mt19937 random(7);
  std::vector<graph_energy> graphs;
  for (std::uint64_t p = 0; p < 500; ++p) {
    // Few distinct values, so that ties are many; some on bin edges.
    graphs.push_back(at(static_cast<long double>(random() % 40) / 4.0L, p));
  }
  energy_tally whole(everything());
  for (const graph_energy& e : graphs) whole.add(e);
  for (const int groups : {1, 3, 17}) {
    std::vector<energy_tally> parts(static_cast<std::size_t>(groups), energy_tally(everything()));
    for (const graph_energy& e : graphs) parts[random() % static_cast<unsigned>(groups)].add(e);
    energy_tally merged(everything());
    for (const energy_tally& part : parts) merged.merge(part.bytes());
    expect_same(merged, whole);
  }
  // An energy on an edge k W is in bin k.
  EXPECT_EQ(whole.bins().size(), 20u);
  std::uint64_t on_edge_two = 0;
  for (const graph_energy& e : graphs) on_edge_two += e.energy >= 2.0L && e.energy < 2.5L;
  EXPECT_EQ(whole.bins()[4], on_edge_two);
}

std::vector<unsigned char> u64(std::uint64_t v) {
  std::vector<unsigned char> out;
  for (int b = 0; b < 8; ++b) out.push_back(static_cast<unsigned char>(v >> (8 * b)));
  return out;
}

// The bytes of a tally as energies.h states them: graphs, bins, then the
// largest, the smallest and the listed graphs.  x87 0.5: the mantissa's
// integer bit, the biased exponent, and the slot's six zero bytes.
TEST(Energies, ATallysBytesAreAsItsHeaderStatesThem) {
  energy_answers_asked asked;
  asked.top = 1;
  asked.width = 1;
  energy_tally tally(asked);
  tally.add(graph_energy{0.5L, 3, 4, "A_"});
  const std::vector<unsigned char> half = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xfe, 0x3f, 0, 0, 0, 0, 0, 0};
  std::vector<unsigned char> expected;
  for (const std::vector<unsigned char>& piece :
       {u64(1), u64(1), u64(1), u64(1), half, u64(3), u64(4), u64(2), std::vector<unsigned char>{'A', '_'}, u64(0),
        u64(0)}) {
    expected.insert(expected.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(tally.bytes(), expected);
}

TEST(Energies, TallyBytesCutShortAreRefused) {
  energy_tally full(everything());
  full.add(graph_energy{1.5L, 0, 1, "A_"});
  const spectral::layout::bytes bytes = full.bytes();
  for (const std::size_t cut : {std::size_t{1}, std::size_t{8}, bytes.size() - 1}) {
    energy_tally other(everything());
    const spectral::layout::bytes shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_THROW(other.merge(shorter), spectral::error) << cut;
  }
  spectral::layout::bytes longer = bytes;
  longer.push_back(0);
  energy_tally other(everything());
  EXPECT_THROW(other.merge(longer), spectral::error);
}

}  // namespace
