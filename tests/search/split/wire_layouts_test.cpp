// The bytes the split paths send between ranks, as their headers state
// them, each on a small example: a graph's label (label_bytes.h), a pair
// to rank 0 (pair_report.h), a neighbours answer and extreme
// (neighbours.h), the edge classes (below_by_edges.h), the coordinate
// ranges and projection samples (below_by_projection.h), the histogram's
// frame (histogram.h), farthest's kept distances (far_answers.h), and
// sum_over_ranks (cluster.h), which carries the histogram's bins.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "error.h"
#include "split/below_by_edges.h"
#include "split/below_by_projection.h"
#include "split/far_answers.h"
#include "split/histogram.h"
#include "split/label_bytes.h"
#include "split/neighbours.h"
#include "split/pair_report.h"

namespace spectral::search {
namespace {

using bytes = spectral::layout::bytes;

// x87 0.5: the mantissa's integer bit, then the biased exponent, and the
// slot's six zero bytes.
const bytes half = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xfe, 0x3f, 0, 0, 0, 0, 0, 0};

// Pieces are laid end to end with nothing between them, so any length or count a layout needs must
// be written out in a piece.
bytes joined(std::initializer_list<bytes> pieces) {
  bytes all;
  for (const bytes& p : pieces) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Compares place as well as number and form, so a label that lost its position in the input does
// not pass for the original.
bool same(const graph_label& a, const graph_label& b) {
  return a.number == b.number && a.place == b.place && a.form == b.form;
}

// The place has eight different bytes and the number is negative, so a wrong byte order or a lost
// sign shows. The struct takes number before place; on the wire place comes first.
const graph_label bw{-2, 0x0102030405060708ULL, "Bw"};
// Eight bytes of place, eight of number in two's complement, a two-byte length of the form, then
// its characters: 20 bytes in all.
const bytes bw_bytes = {8, 7, 6, 5, 4, 3, 2, 1, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 2, 0, 'B', 'w'};
// The empty form is the shortest label, 18 bytes: the length is zero and nothing follows it.
const graph_label five{5, 4, ""};
const bytes five_bytes = {4, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST(SplitWireLayouts, KeptDistancesAreASlotAndACount) {
  // Equal distances with different counts: both entries must survive, in their order, and not be
  // merged.
  const std::vector<kept_distance> kept = {{0.5L, 0x0102030405060708ULL}, {0.5L, 3}};
  const bytes out = kept_distances_bytes(kept);
  // An entry takes 16 + 8 = 24 bytes and no count goes ahead, so the number of entries follows
  // from the size of the message.
  EXPECT_EQ(out, joined({half, {8, 7, 6, 5, 4, 3, 2, 1}, half, {3, 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(read_kept_distances(out), kept);
  // 47 bytes are not a whole number of 24-byte entries, and the remainder must be refused rather
  // than dropped.
  const bytes cut(out.begin(), out.end() - 1);
  EXPECT_THROW(read_kept_distances(cut), spectral::error);
}

// The K largest distances with the ties of the K-th, counted in pairs;
// everything while they weigh less than K.
TEST(FarthestKept, KeepsTheKLargestWithTheTiesOfTheKth) {
  // Entries are a distance and the number of pairs at that distance; the expected result is in
  // descending order whatever the order given.
  struct keep_case {
    std::vector<kept_distance> kept;
    std::uint64_t k;
    std::vector<kept_distance> left;
  };
  // In the first case 3 and one 2 already make K = 2, but the other 2 ties with the K-th and
  // stays. In the second, 3 weighs one pair, so distance 1 is needed and keeps all its 5 pairs: an
  // entry is not split. The third weighs 5, below 9, and stays whole. In the fourth, distance 4
  // alone fills K = 3, so 3 goes.
  const std::vector<keep_case> cases = {
      {{{1, 1}, {3, 1}, {2, 1}, {2, 1}}, 2, {{3, 1}, {2, 1}, {2, 1}}},
      {{{1, 5}, {3, 1}}, 2, {{3, 1}, {1, 5}}},
      {{{1, 1}, {0, 4}}, 9, {{1, 1}, {0, 4}}},
      {{{4, 3}, {3, 1}}, 3, {{4, 3}}},
  };
  for (const keep_case& c : cases) {
    std::vector<kept_distance> kept = c.kept;
    keep_farthest(kept, c.k);
    EXPECT_EQ(kept, c.left) << "K " << c.k;
  }
}

TEST(SplitWireLayouts, LabelsArePlaceNumberAndForm) {
  bytes out;
  append_label(out, bw);
  append_label(out, five);
  EXPECT_EQ(out, joined({bw_bytes, five_bytes}));
  graph_label back;
  // The return value is the offset just past the label, here 20, which is where the next read must
  // start.
  EXPECT_EQ(read_label(out, 0, back), bw_bytes.size());
  EXPECT_TRUE(same(back, bw));
  EXPECT_EQ(read_label(out, bw_bytes.size(), back), out.size());
  EXPECT_TRUE(same(back, five));
  // Cut anywhere, refused rather than read past the end.
  for (std::size_t cut = 1; cut < bw_bytes.size(); ++cut) {
    // The cuts run from 1 to 19 bytes and so fall in each field in turn; at 18 and 19 the length
    // is complete but promises more characters than are there.
    const bytes short_one(bw_bytes.begin(), bw_bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_THROW(read_label(short_one, 0, back), spectral::error) << cut;
  }
}

TEST(SplitWireLayouts, APairIsItsDistanceAndTwoLabels) {
  bytes out;
  append_sent_pair(out, {0.5L, bw, five});
  EXPECT_EQ(out, joined({half, bw_bytes, five_bytes}));
  // Pairs follow each other without a count, 16 + 20 + 18 = 54 bytes each here. Checking the
  // second one shows that the first was consumed to its exact end.
  const bytes twice = joined({out, out});
  const std::vector<labelled_pair> back = read_sent_pairs(twice);
  ASSERT_EQ(back.size(), 2U);
  EXPECT_EQ(back[1].distance, 0.5L);
  EXPECT_TRUE(same(back[1].first, bw));
  EXPECT_TRUE(same(back[1].second, five));
}

TEST(SplitWireLayouts, AnAnswerLineAndAnExtreme) {
  // The struct's order is graph, distance, mates; the bytes put the distance first, then a
  // four-byte count, the graph and the mates. The count of 2 covers the mates alone, although
  // three labels follow it.
  const answer_line line{kept_label(five), 0.5L, {kept_label(bw), kept_label(five)}};
  bytes out;
  append_answer_line(out, line);
  EXPECT_EQ(out, joined({half, {2, 0, 0, 0}, five_bytes, bw_bytes, five_bytes}));
  answer_line back;
  EXPECT_EQ(read_answer_line(out, 0, back), out.size());
  EXPECT_TRUE(same(back.graph.view(), five));
  ASSERT_EQ(back.mates.size(), 2U);
  EXPECT_TRUE(same(back.mates[0].view(), bw));
  EXPECT_EQ(back.distance, 0.5L);

  EXPECT_EQ(extreme_bytes({true, 0.5L, bw}), joined({half, bw_bytes}));
  // Nothing found is sent as an empty message and read back as such, so the layout needs no flag
  // for it.
  EXPECT_TRUE(extreme_bytes({}).empty());
  // The bytes are held in a named variable so that they outlive the label read from them.
  const bytes sent = extreme_bytes({true, 0.5L, bw});
  const nearest_extremes::extreme e = read_extreme(sent);
  EXPECT_TRUE(e.found && e.distance == 0.5L && same(e.graph, bw));
  EXPECT_FALSE(read_extreme({}).found);
}

TEST(SplitWireLayouts, EdgeClassesAreFourIntegersAndAddUp) {
  std::map<std::int64_t, edge_class> own;
  // The key 3 goes first, then the number of graphs, the low and the high, 32 bytes for the class.
  own[3] = {2, -5, 7};
  const bytes out = edge_class_summary(own);
  EXPECT_EQ(out, (bytes{3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xfb, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                        7, 0, 0, 0, 0, 0, 0, 0}));
  std::map<std::int64_t, edge_class> all;
  // Adding to an empty map takes the class as sent. The second message then gives 2 + 1 = 3
  // graphs, the lower low of -5 and -9, and the higher high of 7 and 0.
  add_edge_classes(out, all);
  std::map<std::int64_t, edge_class> other;
  other[3] = {1, -9, 0};
  add_edge_classes(edge_class_summary(other), all);
  ASSERT_EQ(all.size(), 1U);
  EXPECT_EQ(all[3].graphs, 3U);
  EXPECT_EQ(all[3].low, -9);
  EXPECT_EQ(all[3].high, 7);
}

TEST(SplitWireLayouts, RangesAndSamplesOfAProjection) {
  // The two vectors are interleaved: low and high of the first coordinate, then low and high of
  // the second.
  const bytes ranges = range_summary({-1, 4}, {2, 4});
  EXPECT_EQ(ranges, (bytes{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 2, 0, 0, 0, 0, 0, 0, 0,
                           4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<std::int64_t> low = {0, 0, 0};
  std::vector<std::int64_t> high = {0, 0, 0};
  // Ranges widen what is there: the first low falls from 0 to -1, while the second stays 0 because
  // 4 is higher. The third coordinate is not in the message and keeps its zeros.
  add_ranges(ranges, low, high);
  EXPECT_EQ(low, (std::vector<std::int64_t>{-1, 0, 0}));
  EXPECT_EQ(high, (std::vector<std::int64_t>{2, 4, 0}));

  // Three projections: the count, then each (fewer than 1024 are all sent).
  EXPECT_EQ(projection_sample({10, 20, 30}), (bytes{3, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0,
                                                    20, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0}));
  // More: 1024 evenly spaced, the count first.
  std::vector<std::int64_t> many(4096);
  // Each value equals its index, so a sampled value tells which position it was taken from.
  for (std::size_t k = 0; k < many.size(); ++k) many[k] = static_cast<std::int64_t>(k);
  const bytes sample = projection_sample(many);
  ASSERT_EQ(sample.size(), 8U + 8U * 1024U);
  // The count is that of all the values, 4096, not of the 1024 sent. The spacing is 4096 / 1024 =
  // 4, starting in the middle of the first step: 2, 6, and so on to 2 + 4 * 1023 = 4094.
  EXPECT_EQ(spectral::layout::get_uint64(sample.data()), 4096U);
  EXPECT_EQ(spectral::layout::get_uint64(sample.data() + 8), 2U);
  EXPECT_EQ(spectral::layout::get_uint64(sample.data() + 8 * 1024), 4094U);
}

TEST(SplitWireLayouts, AHistogramFrameAddsUpOverRanks) {
  histogram_frame frame;
  frame.graphs = 3;
  frame.dimension = 2;
  frame.largest_abs_sum = 1.5;
  frame.least[0] = -1;
  frame.most[0] = 6;
  const bytes out = frame.bytes();
  ASSERT_EQ(out.size(), frame_bytes::size);
  // Graphs, dimension, the largest sum as a double (1.5 is 0x3ff8 followed by zeros), then the
  // first least and most.
  EXPECT_EQ(bytes(out.begin(), out.begin() + 40),
            (bytes{3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf8, 0x3f,
                   0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 6, 0, 0, 0, 0, 0, 0, 0}));
  histogram_frame all;
  // The same frame added twice doubles the graphs, while dimension, largest sum and extremes stay
  // as they were.
  all.add(out);
  all.add(out);
  EXPECT_EQ(all.graphs, 6U);
  EXPECT_EQ(all.dimension, 2U);
  EXPECT_EQ(all.largest_abs_sum, 1.5);
  EXPECT_EQ(all.least[0], -1);
  // An entry nobody set keeps the lowest integer, so any value would replace it as a maximum.
  EXPECT_EQ(all.most[1], std::numeric_limits<std::int64_t>::min());
}

// A cluster of one that keeps what it is asked to send.
class recording_cluster : public single_process {
 public:
  // The rank's own buffer is the whole answer, so the sum below must equal what was put in.
  std::vector<byte_buffer> all_gather(const byte_buffer& mine) const override {
    sent.push_back(mine);
    return {mine};
  }
  // Mutable because all_gather is const and still has to record.
  mutable std::vector<byte_buffer> sent;
};

TEST(SplitWireLayouts, SumsTravelAsLittleEndianIntegers) {
  const recording_cluster ranks;
  EXPECT_EQ(sum_over_ranks(ranks, {1, 0x0102030405060708ULL}), (std::vector<std::uint64_t>{1, 0x0102030405060708ULL}));
  // Both integers travel in a single message of 16 bytes, with no count ahead of them.
  ASSERT_EQ(ranks.sent.size(), 1U);
  EXPECT_EQ(ranks.sent[0], (bytes{1, 0, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}));
}

}  // namespace
}  // namespace spectral::search
