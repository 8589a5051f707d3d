// below and nearest search a table's groups of equal spectra: against every
// pair of the table taken one by one, they must give the same pairs, the
// same distances bit for bit and the same order, on tables whose rows
// repeat in groups of one, a few and many, whose graphs are named by
// numbers in place order, against it, and repeated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "cluster/cluster.h"
#include "commands/below.h"
#include "commands/nearest.h"
#include "commands/pair_order.h"
#include "points/equal_spectra.h"
#include "points/kd_index.h"
#include "points/spectra_table.h"

namespace {

using namespace spectral::search;

constexpr int dimension = 3;
constexpr std::size_t graphs = 90;

// Graph p's spectrum: one of seven rows, seen by many graphs (row 0 by
// every third), except every eleventh graph, which has a row of its own.
std::vector<std::int64_t> row_of(std::size_t p) {
  const std::int64_t t = p % 11 == 0 ? 100 + static_cast<std::int64_t>(p) : (p % 3 == 0 ? 0 : (p * p) % 7);
  return {t * 250000000000LL, (t % 3) * 1000000000000LL, -((t * t) % 5) * 500000000000LL};
}

struct numbering {
  const char* name;
  std::int64_t (*number)(std::size_t place);
};

const numbering numberings[] = {
    {"places", [](std::size_t p) { return static_cast<std::int64_t>(p) + 1; }},
    {"backwards", [](std::size_t p) { return 1000 - static_cast<std::int64_t>(p); }},
    {"threes", [](std::size_t p) { return static_cast<std::int64_t>(p / 3) + 1; }},
    {"scattered", [](std::size_t p) { return static_cast<std::int64_t>((p * 7) % 11); }},
};

void PrintTo(const numbering& n, std::ostream* out) { *out << n.name; }

class GroupedPairs : public ::testing::TestWithParam<numbering> {
 protected:
  void SetUp() override {
    for (std::size_t p = 0; p < graphs; ++p) {
      table_.append(row_of(p).data(), dimension, GetParam().number(p));
      names_.add(GetParam().number(p), "");
    }
  }

  // Every pair of the table in the order of pairs, each distance the
  // table's own.
  std::vector<table_pair> every_pair() const {
    std::vector<table_pair> all;
    for (std::uint32_t i = 0; i < graphs; ++i) {
      for (std::uint32_t j = i + 1; j < graphs; ++j) all.push_back({i, j, table_.distance(i, j)});
    }
    sort_pairs(all, names_);
    return all;
  }

  static void expect_same(const std::vector<table_pair>& got, const std::vector<table_pair>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].first, want[k].first) << k;
      EXPECT_EQ(got[k].second, want[k].second) << k;
      EXPECT_EQ(got[k].distance, want[k].distance) << k;
    }
  }

  spectra_table table_{dimension};
  graph_names names_{false};
  single_process alone_;
};

TEST_P(GroupedPairs, BelowListsAndCountsEveryPairOfTheTable) {
  const equal_spectra groups(table_, 2);
  ASSERT_LT(groups.size(), graphs / 3);
  const kd_index index(groups);
  // 1e-12: not even the pairs at 0 (below less the tolerance).
  for (const long double d : {1e-12L, 0.3L, 0.75L, 1.5L, 100.0L}) {
    std::vector<table_pair> want;
    for (const table_pair& p : every_pair()) {
      if (p.distance < below_bound(d)) want.push_back(p);
    }
    std::vector<table_pair> got;
    below_pairs(groups, index, names_, d, 2, alone_, std::numeric_limits<std::uint64_t>::max(),
                [&](const table_pair& p) { got.push_back(p); });
    expect_same(got, want);
    EXPECT_EQ(below_count(groups, index, d, 2, alone_), want.size()) << static_cast<double>(d);
    EXPECT_EQ(count_below(table_, below_bound(d), 2, {}), want.size());
    // A filter asked of every pair the groups stand for.
    const pair_filter odd_first = [](std::uint32_t i, std::uint32_t) { return i % 2 == 1; };
    EXPECT_EQ(count_below(table_, below_bound(d), 2, odd_first),
              static_cast<std::uint64_t>(std::count_if(want.begin(), want.end(),
                                                       [](const table_pair& p) { return p.first % 2 == 1; })));
  }
}

TEST_P(GroupedPairs, NearestTakesTheFirstPairsOfTheTable) {
  const equal_spectra groups(table_, 2);
  const kd_index index(groups);
  const std::vector<table_pair> all = every_pair();
  // Within the pairs at 0, at the first distance above, and more than all.
  for (const std::uint64_t k : {1u, 7u, 900u, 1300u, 5000u}) {
    std::vector<table_pair> got;
    nearest_pairs(groups, index, names_, k, 2, alone_, [&](const table_pair& p) { got.push_back(p); });
    const std::vector<table_pair> want(all.begin(), all.begin() + std::min<std::size_t>(k, all.size()));
    expect_same(got, want);
  }
}

INSTANTIATE_TEST_SUITE_P(Numbers, GroupedPairs, ::testing::ValuesIn(numberings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EqualSpectra, GroupsGraphsOfIdenticalRowsInPlaceOrder) {
  spectra_table table(2);
  // Rows a b a c b a: groups {0, 2, 5}, {1, 4}, {3}; a shorter row is
  // padded with zeros, so (1) equals (1, 0).
  const std::int64_t a[] = {1000000000000LL, 0};
  const std::int64_t b[] = {2000000000000LL, 0};
  const std::int64_t c[] = {1000000000000LL, 1};
  const std::int64_t* rows[] = {a, b, a, c, b, a};
  for (int k = 0; k < 6; ++k) table.append(rows[k], k == 5 ? 1 : 2, k + 1);
  const equal_spectra groups(table, 2);
  ASSERT_EQ(groups.size(), 3u);
  const std::vector<std::vector<std::uint32_t>> want = {{0, 2, 5}, {1, 4}, {3}};
  for (std::size_t g = 0; g < 3; ++g) {
    EXPECT_EQ(std::vector<std::uint32_t>(groups.members(g), groups.members(g) + groups.group_size(g)), want[g]);
  }
  EXPECT_EQ(groups.pairs_within_groups(), 4u);
}

// The runs of equal rows are shared among threads: the groups must not
// depend on how many.  5000 graphs over 700 rows, every row repeated, so
// that runs fall to every worker.
TEST(EqualSpectra, TheSameGroupsOnAnyNumberOfThreads) {
  spectra_table table(2);
  for (int k = 0; k < 5000; ++k) {
    const std::int64_t r = (k * 7919LL) % 700;
    const std::int64_t row[] = {r * 1000000000LL, (r % 7) * 3000000LL};
    table.append(row, 2, k + 1);
  }
  const auto groups_of = [&](int threads) {
    const equal_spectra groups(table, threads);
    std::vector<std::vector<std::uint32_t>> out;
    for (std::size_t g = 0; g < groups.size(); ++g) out.emplace_back(groups.members(g), groups.members(g) + groups.group_size(g));
    return out;
  };
  const auto one = groups_of(1);
  EXPECT_EQ(one.size(), 700u);
  for (const int threads : {2, 3, 8}) EXPECT_EQ(groups_of(threads), one) << threads << " threads";
}

}  // namespace

// With many groups the first radius of nearest comes from a sample of the
// groups' nearest distances: rounds that fall short or overshoot must
// still end on the first pairs, with and without a floor.  1000 rows of
// their own, and pairs at 0 between repeated rows: K = 1 and 3 sample
// every 7th and 2nd group, K = 9 all of them.
TEST(NearestEstimate, SampledRadiusStillGivesTheFirstPairs) {
  constexpr std::size_t count = 1000;
  spectra_table table(dimension);
  graph_names names(false);
  for (std::size_t p = 0; p < count; ++p) {
    const std::int64_t t = static_cast<std::int64_t>((p % 997) * 7919 % 100003);
    const std::vector<std::int64_t> row{t * 1000003LL, (t * t % 1009) * 999983LL, -(t % 13) * 77777777LL};
    table.append(row.data(), dimension, static_cast<std::int64_t>(p) + 1);
    names.add(static_cast<std::int64_t>(p) + 1, "");
  }
  std::vector<table_pair> all;
  for (std::uint32_t i = 0; i < count; ++i) {
    for (std::uint32_t j = i + 1; j < count; ++j) all.push_back({i, j, table.distance(i, j)});
  }
  sort_pairs(all, names);
  const equal_spectra groups(table, 2);
  ASSERT_GT(groups.size(), 990U);
  const kd_index index(groups);
  const single_process alone;
  for (const long double floor : {no_floor, above_bound(0)}) {
    std::vector<table_pair> above;
    for (const table_pair& p : all) {
      if (p.distance > floor) above.push_back(p);
    }
    for (const std::uint64_t k : {1u, 3u, 9u}) {
      std::vector<table_pair> got;
      nearest_pairs(groups, index, names, k, 2, alone, [&](const table_pair& p) { got.push_back(p); }, floor);
      ASSERT_EQ(got.size(), k);
      for (std::size_t r = 0; r < k; ++r) {
        EXPECT_EQ(got[r].first, above[r].first) << k << " " << r;
        EXPECT_EQ(got[r].second, above[r].second) << k << " " << r;
        EXPECT_EQ(got[r].distance, above[r].distance) << k << " " << r;
      }
    }
  }
}
