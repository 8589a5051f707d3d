// above, farthest and between against every pair: on all graphs of 1 to 8
// vertices for A, L and Q (the sweep over sign vectors from 5 vertices on,
// every pair below), and on an input of mixed orders with repeated graphs
// (groups of equal spectra), the engines list exactly the pairs a plain
// all-pairs route finds, in the order of pairs, their distances bit for bit.
// The distances D, A, B are taken at actual distances and a tolerance away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "arithmetic/exact_spectrum.h"
#include "commands/bounded_pairs.h"
#include "commands/far_answers.h"
#include "error.h"
#include "input/graph_input.h"
#include "input/graph_names.h"
#include "points/spectra_table.h"
#include "search_fixture.h"

namespace {

using spectral::search::command;
using spectral::search::matrix_kind;
using pair_line = std::tuple<long double, std::int64_t, std::int64_t>;  // distance, first, second number

const std::string geng = NAUTY_GENG;

// The pairs at the largest distances of a graph6 file, every pair at d >=
// the cut-th largest less 1e-9 (every pair, with fewer), so that queries a
// few tolerances below the cut-th see every pair: each distance summed
// over the x87 eigenvalues in order, as the distance tools sum it.
class top_pairs {
 public:
  top_pairs(const std::string& file, matrix_kind kind, std::size_t cut) {
    spectral::search::graph_input input(file, spectral::search::input_format::graph6);
    input.keep_copies();
    spectral::search::graph_names names(false);
    const spectral::search::spectra_table table(input, kind, 2, names);
    n_ = table.size();
    dim_ = table.dimension();
    values_.resize(n_ * static_cast<std::size_t>(dim_));
    for (std::size_t g = 0; g < n_; ++g) {
      for (int p = 0; p < dim_; ++p) values_[g * dim_ + p] = spectral::search::tick_value(table.ticks(g, p));
    }
    const long double bar = cut_distance(cut) - 1e-9L;
    for (std::size_t i = 0; i < n_; ++i) {
      for (std::size_t j = i + 1; j < n_; ++j) {
        const long double d = distance(i, j);
        if (d >= bar) pairs_.emplace_back(d, i + 1, j + 1);
      }
    }
    std::sort(pairs_.begin(), pairs_.end());
  }
  // Ascending, as the commands list them.
  const std::vector<pair_line>& pairs() const { return pairs_; }
  // The k-th largest distance (k from 1).
  long double largest(std::size_t k) const { return std::get<0>(pairs_[pairs_.size() - k]); }
  std::vector<pair_line> where(long double low, long double high) const {
    std::vector<pair_line> kept;
    for (const pair_line& p : pairs_) {
      if (std::get<0>(p) > low && std::get<0>(p) < high) kept.push_back(p);
    }
    return kept;
  }

 private:
  long double distance(std::size_t i, std::size_t j) const {
    long double d = 0.0L;
    for (int p = 0; p < dim_; ++p) d = d + std::fabs(values_[i * dim_ + p] - values_[j * dim_ + p]);
    return d;
  }
  // The cut-th largest distance (-infinity with fewer pairs).
  long double cut_distance(std::size_t cut) const {
    std::vector<long double> kept;
    long double bar = -INFINITY;
    for (std::size_t i = 0; i < n_; ++i) {
      for (std::size_t j = i + 1; j < n_; ++j) {
        const long double d = distance(i, j);
        if (d < bar) continue;
        kept.push_back(d);
        if (kept.size() < 64 * cut) continue;
        std::nth_element(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(cut - 1), kept.end(),
                         std::greater<>());
        kept.resize(cut);
        bar = kept.back();
      }
    }
    if (kept.size() < cut) return -INFINITY;
    std::nth_element(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(cut - 1), kept.end(), std::greater<>());
    return kept[cut - 1];
  }
  std::size_t n_ = 0;
  int dim_ = 0;
  std::vector<long double> values_;
  std::vector<pair_line> pairs_;
};

class captured : public spectral::search::pair_sink {
 public:
  void count(std::uint64_t pairs) override { counted = pairs; }
  void pair(const spectral::search::labelled_pair& p) override {
    lines.emplace_back(p.distance, p.first.number, p.second.number);
  }
  std::vector<pair_line> lines;
  std::uint64_t counted = 0;
};

// What the command lists, and what it counts (checked to agree).  Every
// line is a graph, isomorphic copies included, as the oracle reads them:
// the repeats are there to make groups of equal spectra.
std::vector<pair_line> answer(const std::string& file, spectral::search::question q,
                              std::uint64_t memory_bytes = std::uint64_t{1} << 30) {
  captured listed;
  {
    spectral::search::graph_input input(file, spectral::search::input_format::graph6);
    input.keep_copies();
    spectral::search::answer_far_in_one_pass(q, input, 2, memory_bytes, listed);
  }
  captured counted;
  q.count_only = true;
  spectral::search::graph_input input(file, spectral::search::input_format::graph6);
  input.keep_copies();
  spectral::search::answer_far_in_one_pass(q, input, 2, memory_bytes, counted);
  EXPECT_EQ(counted.counted, listed.lines.size());
  return listed.lines;
}

spectral::search::question asked(command what, matrix_kind kind, long double distance = 0, long double upper = 0,
                                 std::int64_t k = 0) {
  spectral::search::question q;
  q.what = what;
  q.matrix = kind;
  q.distance = distance;
  q.upper = upper;
  q.k = k;
  return q;
}

// The tools' tolerance.
const long double tolerance = static_cast<long double>(1e-11);

// The three queries at distances taken from the pairs.
void check_queries(const std::string& file, matrix_kind kind, const std::string& what) {
  const top_pairs top(file, kind, 1200);
  const std::vector<pair_line>& all = top.pairs();
  if (all.empty()) {
    EXPECT_TRUE(answer(file, asked(command::farthest, kind, 0, 0, 5)).empty()) << what;
    EXPECT_TRUE(answer(file, asked(command::above, kind, -1)).empty()) << what;
    return;
  }
  for (const std::size_t k : {1, 7, 100, 1000}) {
    const std::size_t at = std::min(k, all.size());
    const long double kth = top.largest(at);
    // farthest K: every pair at d >= the K-th largest (ties included).
    EXPECT_EQ(answer(file, asked(command::farthest, kind, 0, 0, static_cast<std::int64_t>(k))),
              top.where(std::nextafter(kth, -INFINITY), INFINITY))
        << what << " farthest " << k;
    // above D at a distance, a tolerance's half below it (still not
    // above), and two tolerances below it (above).
    for (const long double offset : {0.0L, -0.5L * tolerance, -2 * tolerance}) {
      const long double d = kth + offset;
      EXPECT_EQ(answer(file, asked(command::above, kind, d)), top.where(d + tolerance, INFINITY))
          << what << " above " << static_cast<double>(d);
    }
  }
  // between A B with both ends at distances, just inside and just outside.
  const long double a = top.largest(std::min<std::size_t>(1000, all.size()));
  const long double b = top.largest(std::min<std::size_t>(3, all.size()));
  for (const long double offset : {0.0L, -0.5L * tolerance, 2 * tolerance}) {
    EXPECT_EQ(answer(file, asked(command::between, kind, a - offset, b + offset)),
              top.where(a - offset + tolerance, b + offset - tolerance))
        << what << " between, offset " << static_cast<double>(offset);
  }
  // --min: farthest with a floor at the 5th largest, fewer than K above it.
  spectral::search::question floored = asked(command::farthest, kind, 0, 0, 1000);
  floored.min_given = true;
  floored.min_distance = top.largest(std::min<std::size_t>(5, all.size()));
  EXPECT_EQ(answer(file, floored), top.where(floored.min_distance + tolerance, INFINITY)) << what << " --min";
}

struct matrix_case {
  const char* letter;
  matrix_kind kind;
};
const matrix_case matrices[] = {
    {"A", matrix_kind::adjacency}, {"L", matrix_kind::laplacian}, {"Q", matrix_kind::signless_laplacian}};

class EveryGraph : public ::testing::TestWithParam<int> {};

TEST_P(EveryGraph, FarPairsAreThoseOfEveryPair) {
  if (geng.empty()) GTEST_SKIP() << "nauty-geng not found";
  search_test::scratch dir;
  const search_test::run_result made = dir.run("'" + geng + "' -q " + std::to_string(GetParam()) + " > graphs.g6");
  ASSERT_EQ(made.status, 0) << made.err;
  for (const matrix_case& m : matrices) {
    check_queries(dir.path() + "/graphs.g6", m.kind, std::string(m.letter) + " on " + std::to_string(GetParam()));
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, EveryGraph, ::testing::Range(1, 9));

// Orders mixed in one input and repeated graphs: pairs of groups of equal
// spectra stand for several pairs, and the pairs at 0 within groups come
// in only when K reaches past every pair above 0, or the interval reaches
// below 0.
TEST(FarPairs, GroupsOfEqualSpectraStandForEachOfTheirPairs) {
  search_test::scratch dir;
  dir.write("graphs.g6", search_test::mixed_orders_graph6());
  const std::string file = dir.path() + "/graphs.g6";
  for (const matrix_case& m : matrices) {
    check_queries(file, m.kind, std::string(m.letter) + " mixed");
    const top_pairs every(file, m.kind, 1u << 30);
    const std::size_t pairs = every.pairs().size();
    EXPECT_EQ(answer(file, asked(command::farthest, m.kind, 0, 0, static_cast<std::int64_t>(pairs) + 5)), every.pairs())
        << m.letter;
    EXPECT_EQ(answer(file, asked(command::between, m.kind, -1, 0.5)), every.where(-1 + tolerance, 0.5L - tolerance))
        << m.letter;
  }
}

// farthest K within a budget of 2048 pairs on 7 vertices: at K = 200 the
// threads cut their pairs to their K farthest with ties as they come (no
// other case here holds enough pairs at d >= L for a cut), and the answer
// is every pair's all the same.
TEST(FarPairs, FarthestWithinASmallBudgetCutsAsItGoes) {
  if (geng.empty()) GTEST_SKIP() << "nauty-geng not found";
  search_test::scratch dir;
  const search_test::run_result made = dir.run("'" + geng + "' -q 7 > graphs.g6");
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string file = dir.path() + "/graphs.g6";
  for (const matrix_case& m : matrices) {
    const top_pairs top(file, m.kind, 200);
    for (const std::int64_t k : {1, 50, 200}) {
      const long double kth = top.largest(static_cast<std::size_t>(k));
      EXPECT_EQ(answer(file, asked(command::farthest, m.kind, 0, 0, k), 2048 * spectral::search::held_pair_bytes),
                top.where(std::nextafter(kth, -INFINITY), INFINITY))
          << m.letter << " farthest " << k;
    }
  }
}

// A bounded list's budget counts the pairs held now: a cut gives back what
// it drops, and the pair past the budget is refused with the caller's word.
TEST(FarPairs, ABoundedListsCutGivesItsPairsBackToTheBudget) {
  const auto refuse = [](const char* what) { throw spectral::error::failure(what); };
  spectral::search::bounded_pairs held(2, 4 * spectral::search::held_pair_bytes, refuse, "far");
  for (std::uint32_t j = 1; j <= 3; ++j) held.add({0, j, 1.0L}, 0);
  held.add({1, 2, 2.0L}, 1);
  EXPECT_EQ(held.cut(0, [](std::vector<spectral::search::table_pair>& list) { list.resize(1); }), 1U);
  EXPECT_EQ(held.held_by(0), 1U);
  held.add({0, 4, 3.0L}, 0);
  held.add({0, 5, 3.0L}, 1);
  try {
    held.add({0, 6, 3.0L}, 0);
    ADD_FAILURE() << "a fifth pair held within a budget of four";
  } catch (const spectral::error& e) {
    EXPECT_STREQ(e.what(), "far");
  }
  const std::vector<spectral::search::table_pair> all = held.take_all();
  std::vector<std::uint32_t> seconds;  // thread 0's, then thread 1's; not the refused one
  for (const spectral::search::table_pair& p : all) seconds.push_back(p.second);
  EXPECT_EQ(seconds, (std::vector<std::uint32_t>{1, 4, 2, 5}));
}

}  // namespace
