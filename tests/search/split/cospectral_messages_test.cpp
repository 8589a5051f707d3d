// The messages of a split cospectral run, byte for byte, as
// cospectral_messages.h states them, and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error.h"
#include "split/cospectral_messages.h"

namespace spectral::search {
namespace {

namespace messages = cospectral_messages;

// Shifting puts the low byte first whatever the host's byte order: 300 gives 0x2c, 0x01, then six
// zeros.
byte_buffer le64(std::uint64_t v) {
  byte_buffer out;
  for (int k = 0; k < 8; ++k) out.push_back(static_cast<unsigned char>(v >> (8 * k)));
  return out;
}

byte_buffer concat(const std::vector<byte_buffer>& pieces) {
  byte_buffer out;
  for (const byte_buffer& p : pieces) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(CospectralMessages, CountsAreTheDocumentedBytesAndAddUp) {
  cospectral_counts counts;
  // Eight different bytes, so a swapped or dropped byte in the message would show.
  counts.graphs = 0x0102030405060708ULL;
  counts.with_mate = 5;
  counts.distinct = 7;
  counts.classes = 2;
  counts.classes_of_size = {{2, 1}, {300, 1}};
  const byte_buffer message = messages::counts_message(counts);
  // Four counts come first, then a size and its number of classes for each map entry, in ascending
  // size: eight words, 64 bytes.
  EXPECT_EQ(message, concat({le64(0x0102030405060708ULL), le64(5), le64(7), le64(2), le64(2), le64(1), le64(300), le64(1)}));

  cospectral_counts sum = messages::read_counts(message);
  // Adding the same counts again doubles each one, and equal sizes merge into one entry instead of
  // being repeated: {300, 1} twice gives {300, 2}.
  sum.add(messages::read_counts(messages::counts_message(counts)));
  EXPECT_EQ(sum.with_mate, 10U);
  EXPECT_EQ(sum.classes, 4U);
  EXPECT_EQ(sum.classes_of_size, (std::map<std::uint64_t, std::uint64_t>{{2, 2}, {300, 2}}));
  // Fewer than the four counts, or a size entry cut short, are refused.
  for (const std::size_t size : {std::size_t{0}, std::size_t{31}, std::size_t{40}}) {
    // 31 bytes is one short of the four counts (4 * 8 = 32); 40 holds them and a size without its
    // number.
    EXPECT_THROW(messages::read_counts(byte_buffer(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(size))),
                 spectral::error)
        << size;
  }
}

TEST(CospectralMessages, AClassIsItsFirstGraphsRecordHoldingItsGraphs) {
  byte_buffer graphs;
  const unsigned char key[] = {9, 9};
  records::append(graphs, 4, 5, "Bw", key, 2);
  records::append(graphs, 10, 11, "Bo", key, 2);
  std::vector<records::record> both;
  records::reader in(graphs, "test");
  for (records::record r; in.next(r);) both.push_back(r);

  byte_buffer message;
  messages::append_class(message, both);
  byte_buffer inner;
  // The members are written without the key they share, here {9, 9}.
  records::append(inner, 4, 5, "Bw", nullptr, 0);
  records::append(inner, 10, 11, "Bo", nullptr, 0);
  byte_buffer expected;
  // The outer record takes 4, 5 and "Bw" from the first graph, and its key field carries the inner
  // records.
  records::append(expected, 4, 5, "Bw", inner.data(), inner.size());
  EXPECT_EQ(message, expected);

  records::reader back(message, "test");
  records::record c;
  ASSERT_TRUE(back.next(c));
  const std::vector<named_graph> named = messages::class_members(c);
  ASSERT_EQ(named.size(), 2U);
  // The number read back is the record's second integer, 5 and not 4.
  EXPECT_EQ(named[0].number, 5);
  EXPECT_EQ(named[0].graph6, "Bw");
  EXPECT_EQ(named[1].number, 11);
  EXPECT_EQ(named[1].graph6, "Bo");

  // A key keeps its graph's name only when asked to.
  byte_buffer named_key;
  byte_buffer bare_key;
  messages::append_key(named_key, both[1], true);
  messages::append_key(bare_key, both[1], false);
  // both[0].size is used as the first record's full length in bytes, so the second record runs
  // from there to the end of graphs.
  EXPECT_EQ(named_key, byte_buffer(graphs.begin() + static_cast<std::ptrdiff_t>(both[0].size), graphs.end()));
  byte_buffer expected_bare;
  // Without the name, both integers and the key bytes still stay.
  records::append(expected_bare, 10, 11, "", key, 2);
  EXPECT_EQ(bare_key, expected_bare);
}

}  // namespace
}  // namespace spectral::search
