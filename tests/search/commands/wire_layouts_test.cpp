// The bytes the table engines send between ranks, as their headers state
// them: a gathered pair (near_pairs.h), a graph's answer (neighbours.h)
// and the nearest distances (nearest.h), each on a small example, and the
// k-th least over ranks they serve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "commands/closest.h"
#include "commands/graph_entry_bytes.h"
#include "commands/near_pairs.h"
#include "commands/nearest.h"
#include "commands/neighbours.h"

namespace spectral::search {
namespace {

using bytes = spectral::layout::bytes;

// x87 0.5 and 2: the mantissa's integer bit, then the biased exponent,
// and the slot's six zero bytes.
const bytes half = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xfe, 0x3f, 0, 0, 0, 0, 0, 0};
const bytes two = {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0x40, 0, 0, 0, 0, 0, 0};

bytes joined(std::initializer_list<bytes> pieces) {
  bytes all;
  for (const bytes& p : pieces) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(WireLayouts, GatheredPairsAreTwoIndicesAndASlot) {
  bytes out;
  append_table_pair(out, {1, 0x01020304, 0.5L});
  append_table_pair(out, {0xfffffffe, 3, 2.0L});
  EXPECT_EQ(out, joined({{1, 0, 0, 0, 4, 3, 2, 1}, half, {0xfe, 0xff, 0xff, 0xff, 3, 0, 0, 0}, two}));
  const std::vector<table_pair> back = read_table_pairs(out);
  ASSERT_EQ(back.size(), 2U);
  EXPECT_EQ(back[0].second, 0x01020304U);
  EXPECT_EQ(back[1].first, 0xfffffffeU);
  EXPECT_EQ(back[1].distance, 2.0L);
}

// A graph entry (graph_entry_bytes.h): the value's slot, place, number,
// name size and name; read back, and cut anywhere, inside the name too,
// refused with its owner's message.
TEST(WireLayouts, AGraphEntryIsASlotThreeNumbersAndItsName) {
  bytes out;
  layout::append_uint64(out, 1);
  append_graph_entry(out, {2.0L, 0x0304, -2, "A_"});
  const bytes expected = joined({{1, 0, 0, 0, 0, 0, 0, 0}, two, {4, 3, 0, 0, 0, 0, 0, 0},
                                 {0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, {2, 0, 0, 0, 0, 0, 0, 0}, {'A', '_'}});
  EXPECT_EQ(out, expected);
  graph_entry_reader read(out, "cut");
  ASSERT_EQ(read.count(), 1U);
  const graph_entry back = read.entry();
  EXPECT_EQ(back.value, 2.0L);
  EXPECT_EQ(back.place, 0x0304U);
  EXPECT_EQ(back.number, -2);
  EXPECT_EQ(back.name, "A_");
  EXPECT_TRUE(read.at_end());
  for (std::size_t cut = 1; cut < out.size(); ++cut) {
    const bytes shorter(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(cut));
    graph_entry_reader part(shorter, "cut");
    try {
      if (part.count() == 1) part.entry();
      ADD_FAILURE() << "read " << cut << " bytes as a whole entry";
    } catch (const spectral::error& e) {
      EXPECT_STREQ(e.what(), "cut") << cut;
    }
  }
}

// closest's answers: per query a count, then each entry's slot, place,
// number and graph6 name; joined over ranks, the K nearest with the ties
// at the K-th, equal distances by place.
TEST(WireLayouts, ClosestAnswersAreCountsThenEntries) {
  graph6::graph k2;  // "A_"
  k2.order = 2;
  k2.connect(0, 1);
  graph6::graph none;  // "A?"
  none.order = 2;
  const bytes out = closest_answer_bytes({{{0.5L, 3, 0x0102, k2}}, {}});
  EXPECT_EQ(out, joined({{1, 0, 0, 0, 0, 0, 0, 0}, half, {3, 0, 0, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0, 0, 0},
                         {2, 0, 0, 0, 0, 0, 0, 0}, {'A', '_'}, {0, 0, 0, 0, 0, 0, 0, 0}}));
  // Rank 1 has a nearer graph, and one tied with rank 0's at the K-th.
  const bytes theirs = closest_answer_bytes({{{0.25L, 8, 5, none}, {0.5L, 1, 6, none}}, {}});
  const auto all = joined_closest({out, theirs}, 2, 2);
  ASSERT_EQ(all.size(), 2U);
  ASSERT_EQ(all[0].size(), 3U);
  EXPECT_EQ(all[0][0].number, 5);
  EXPECT_EQ(all[0][1].number, 6);  // place 1 before place 3
  EXPECT_EQ(all[0][2].number, 0x0102);
  EXPECT_EQ(graph6::encode(all[0][2].g), "A_");
  EXPECT_TRUE(all[1].empty());
  EXPECT_THROW(joined_closest({bytes(out.begin(), out.end() - 1)}, 2, 2), spectral::error);
}

TEST(WireLayouts, AnAnswerIsItsGraphItsCountItsDistanceAndItsMates) {
  const nearest_mates answer{2.0L, {2, 9}};
  bytes out;
  append_answer(out, 7, answer);
  append_answer(out, 8, nearest_mates{});  // a graph alone: no mates, infinity
  const bytes first = joined({{7, 0, 0, 0, 2, 0, 0, 0}, two, {2, 0, 0, 0, 9, 0, 0, 0}});
  ASSERT_EQ(out.size(), first.size() + answer_bytes::first_mate_offset);
  EXPECT_EQ(bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(first.size())), first);
  std::uint32_t g = 0;
  nearest_mates back;
  std::size_t at = read_answer(out, 0, g, back);
  EXPECT_EQ(g, 7U);
  EXPECT_EQ(back.distance, 2.0L);
  EXPECT_EQ(back.mates, answer.mates);
  at = read_answer(out, at, g, back);
  EXPECT_EQ(at, out.size());
  EXPECT_EQ(g, 8U);
  EXPECT_TRUE(back.mates.empty());
  EXPECT_EQ(back.distance, std::numeric_limits<long double>::infinity());
}

TEST(WireLayouts, NearestDistancesAreTheirDoublesBits) {
  const bytes out = nearest_values_bytes({1.0, -0.0});
  EXPECT_EQ(out, (bytes{0, 0, 0, 0, 0, 0, 0xf0, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0x80}));
  const std::vector<double> back = nearest_values_of(out);
  ASSERT_EQ(back.size(), 2U);
  EXPECT_EQ(back[0], 1.0);
  EXPECT_TRUE(std::signbit(back[1]));
}

// The count-th least, or the largest of fewer values: nearest's 2K-th
// least nearest distance, whatever the ranks' shares of the graphs.
TEST(WireLayouts, LeastOverRanksIsTheCountThOrTheLargest) {
  const single_process alone;
  EXPECT_EQ(least_over_ranks({5, 1, 3, 1}, 2, alone), 1.0);
  EXPECT_EQ(least_over_ranks({5, 1, 3, 1}, 3, alone), 3.0);
  EXPECT_EQ(least_over_ranks({5, 1, 3, 1}, 9, alone), 5.0);
  EXPECT_EQ(least_over_ranks({}, 2, alone), 0.0);
}

}  // namespace
}  // namespace spectral::search
