// The pieces of a split run that need no second process: the record and
// part-file layouts, the deal of rows to ranks, the slices of a projection,
// and the checkpoint's refusals of files that are not this run's.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "parts/checkpoint.h"
#include "parts/part_records.h"
#include "points/row_share.h"
#include "split/below_by_projection.h"

namespace spectral::search {
namespace {

TEST(PartRecords, TheBytesAreTheDocumentedLayout) {
  byte_buffer block;
  const unsigned char data[] = {7, 8, 9};
  records::append(block, 0x0102030405060708ULL, -2, "Bw", data, 3);
  const byte_buffer expected = {8, 7, 6, 5, 4, 3, 2, 1,                      // position
                                0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,  // number -2
                                2, 0, 'B', 'w',                             // name
                                3, 0, 0, 0, 7, 8, 9};                       // data
  EXPECT_EQ(block, expected);
  records::append(block, 5, 6, "", nullptr, 0);
  records::reader in(block, "test");
  records::record r;
  ASSERT_TRUE(in.next(r));
  EXPECT_EQ(r.position, 0x0102030405060708ULL);
  EXPECT_EQ(r.number, -2);
  EXPECT_EQ(r.name, "Bw");
  EXPECT_EQ(std::vector<unsigned char>(r.data, r.data + r.data_size), std::vector<unsigned char>({7, 8, 9}));
  ASSERT_TRUE(in.next(r));
  EXPECT_EQ(r.number, 6);
  EXPECT_EQ(r.data_size, 0U);
  EXPECT_FALSE(in.next(r));
  // A block cut anywhere inside a record is refused, not misread.
  for (std::size_t cut = 1; cut < expected.size(); ++cut) {
    const byte_buffer short_block(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(cut));
    records::reader bad(short_block, "test");
    EXPECT_THROW(bad.next(r), std::runtime_error) << cut;
  }
}

TEST(RowShare, EveryRowGoesToExactlyOneRankInOrder) {
  for (const std::size_t rows : {0, 1, 63, 64, 65, 1000}) {
    for (const int ranks : {1, 2, 3, 4, 7}) {
      std::set<std::size_t> seen;
      for (int r = 0; r < ranks; ++r) {
        const row_share share(rows, task_share{r, ranks}, 64);
        for (std::size_t k = 0; k < share.count(); ++k) {
          EXPECT_LT(share.row(k), rows);
          EXPECT_TRUE(seen.insert(share.row(k)).second) << rows << " " << ranks;
          if (k > 0) {
            EXPECT_LT(share.row(k - 1), share.row(k));
          }
        }
      }
      EXPECT_EQ(seen.size(), rows) << rows << " rows over " << ranks;
    }
  }
}

// The cuts' ends belong to the slice above, equal cuts leave a slice empty,
// and a graph reaches every slice that owns a graph within reach of it: the
// fault that would lose pairs across a cut.
TEST(ProjectionSlices, EveryValueWithinReachOfAnotherMeetsItInTheOwnersSlice) {
  const projection_slices fixed{{10, 20, 20, 30}};
  const std::vector<std::pair<std::int64_t, std::size_t>> owners = {
      {-5, 0}, {9, 0}, {10, 1}, {19, 1}, {20, 3}, {29, 3}, {30, 4}, {1000, 4}};
  for (const auto& [p, slice] : owners) EXPECT_EQ(fixed.owner(p), slice) << p;
  EXPECT_EQ(fixed.reached(15, 6), (std::pair<std::size_t, std::size_t>{0, 3}));
  EXPECT_EQ(fixed.reached(15, 0), (std::pair<std::size_t, std::size_t>{1, 1}));

  // Values in clumps of repeats, cut in four by a sample of them.
  std::vector<std::int64_t> values;
  std::uint64_t state = 7;
  for (int k = 0; k < 5000; ++k) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    values.push_back(static_cast<std::int64_t>(state >> 40) % 700 - 350);
  }
  const single_process alone;
  const projection_slices cut = slices_of(values, 4, alone);
  ASSERT_EQ(cut.cuts.size(), 3U);
  std::vector<std::size_t> counts(4, 0);
  for (const std::int64_t v : values) ++counts[cut.owner(v)];
  for (const std::size_t c : counts) EXPECT_NEAR(static_cast<double>(c), 1250.0, 100.0);
  for (const std::int64_t reach : {std::int64_t{1}, std::int64_t{9}, std::int64_t{400}}) {
    for (std::int64_t a = -360; a <= 360; ++a) {
      for (std::int64_t b = a - reach + 1; b < a + reach; ++b) {
        const auto [first, last] = cut.reached(b, reach);
        EXPECT_TRUE(first <= cut.owner(a) && cut.owner(a) <= last) << a << " " << b << " " << reach;
      }
    }
  }
}

class CheckpointDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/checkpoint_test_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_;
};

TEST_F(CheckpointDir, PartsComeBackAndForeignOrDamagedFilesAreRefused) {
  const std::string run = "spectral_search run\nword cospectral\ninput 10 bytes\n";
  checkpoint::claim(dir_, run);
  checkpoint::claim(dir_, run);  // the same run again: accepted
  EXPECT_THROW(checkpoint::claim(dir_, run + "word --list\n"), checkpoint::checkpoint_error);
  EXPECT_EQ(checkpoint::read_description(dir_), run);

  checkpoint::part p;
  const unsigned char key[] = {1, 2, 3, 4};
  records::append(p.records, 3, 4, "", key, 4);
  p.graphs = 1;
  checkpoint::write_part(dir_, run, 2, 5, p);
  EXPECT_TRUE(checkpoint::has_part(dir_, 2, 5));
  EXPECT_FALSE(checkpoint::has_part(dir_, 1, 5));
  EXPECT_EQ(checkpoint::parts_in(dir_), (std::vector<std::pair<int, int>>{{2, 5}}));
  const checkpoint::part back = checkpoint::read_part(dir_, run, 2, 5);
  EXPECT_EQ(back.graphs, 1U);
  EXPECT_EQ(back.records, p.records);
  // No temporary file is left beside it.
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + dir_ + "' | grep -v -e '^run$' -e '^part-')\"").c_str()), 0);

  // Another run's part under this run's name, a part renamed, a file cut
  // short or with one byte changed: each refused.
  EXPECT_THROW(checkpoint::read_part(dir_, run + "x", 2, 5), checkpoint::checkpoint_error);
  const std::string path = checkpoint::part_path(dir_, 2, 5);
  ASSERT_EQ(std::rename(path.c_str(), checkpoint::part_path(dir_, 3, 5).c_str()), 0);
  EXPECT_THROW(checkpoint::read_part(dir_, run, 3, 5), checkpoint::checkpoint_error);
  ASSERT_EQ(std::rename(checkpoint::part_path(dir_, 3, 5).c_str(), path.c_str()), 0);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_EQ(bytes.substr(0, checkpoint::magic_size), "SSPART01");
  for (const std::size_t at : {std::size_t{0}, std::size_t{20}, bytes.size() - 12, bytes.size() - 1}) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    std::ofstream(path, std::ios::binary) << changed;
    EXPECT_THROW(checkpoint::read_part(dir_, run, 2, 5), checkpoint::checkpoint_error) << "byte " << at;
  }
  std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() - 9);
  EXPECT_THROW(checkpoint::read_part(dir_, run, 2, 5), checkpoint::checkpoint_error);
}

}  // namespace
}  // namespace spectral::search
