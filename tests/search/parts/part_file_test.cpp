// The part file of a checkpoint, byte for byte: the layout checkpoint.h
// states, which files written by earlier runs hold and later runs must
// read; and the tally a class of a generated table keeps in one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "error.h"
#include "fnv1a.h"
#include "parts/checkpoint.h"
#include "parts/class_checkpoint.h"
#include "parts/part_records.h"

namespace spectral::search {
namespace {

// A file that cannot be opened records a failure and gives no bytes, so the caller's comparison
// fails too instead of reading a null stream.
std::vector<unsigned char> file_bytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  EXPECT_NE(in, nullptr) << path;
  if (in == nullptr) return bytes;
  // c is an int so that a byte 0xff stays distinct from EOF; held in a char it could end the
  // reading early.
  for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
  std::fclose(in);
  return bytes;
}

TEST(PartFile, TheBytesAreTheDocumentedLayout) {
  char name[] = "/tmp/part_file_test_XXXXXX";
  // mkdtemp writes the chosen name over the X's, so name must be a writable array and is copied to
  // dir only afterwards.
  ASSERT_NE(::mkdtemp(name), nullptr);
  const std::string dir = name;
  const std::string run = "spectral_search run\nword cospectral\n";  // 36 bytes
  checkpoint::part p;
  const unsigned char key[] = {1, 2, 3};
  records::append(p.records, 7, 8, "", key, 3);
  p.graphs = 1;
  checkpoint::write_part(dir, run, 2, 5, p);

  // After the eight letters, the size of the description as a 64-bit number, low byte first: 36
  // and seven zeros.
  std::vector<unsigned char> expected = {'S', 'S', 'P', 'A', 'R', 'T', '0', '1', 36, 0, 0, 0, 0, 0, 0, 0};
  expected.insert(expected.end(), run.begin(), run.end());
  for (const unsigned char field : {2, 5, 1}) {  // part, parts, graphs
    expected.push_back(field);
    expected.insert(expected.end(), 7, 0);
  }
  // The one record takes 8 + 8 + 2 + 0 + 4 + 3 = 25 bytes (position, number, name size, empty
  // name, data size, data), so its size fits the single low byte.
  expected.push_back(static_cast<unsigned char>(p.records.size()));
  expected.insert(expected.end(), 7, 0);
  expected.insert(expected.end(), p.records.begin(), p.records.end());
  // The checksum covers everything before it, so it has to be appended last; the hash is taken
  // before the buffer grows.
  layout::append_uint64(expected, spectral::fnv1a(expected.data(), expected.size()));
  const std::vector<unsigned char> written = file_bytes(checkpoint::part_path(dir, 2, 5));
  EXPECT_EQ(written, expected);

  // The named offsets point at the fields.
  const std::size_t d = checkpoint::description_offset + run.size();
  // 16 + 36 + 32 + 25 + 8 = 117 bytes. An assertion, because the reads below index into the file
  // by offset and must stay inside it.
  ASSERT_EQ(written.size(), d + checkpoint::records_field + p.records.size() + checkpoint::checksum_bytes);
  EXPECT_EQ(layout::get_uint64(written.data() + checkpoint::description_size_offset), run.size());
  EXPECT_EQ(layout::get_uint64(written.data() + d + checkpoint::part_field), 2U);
  EXPECT_EQ(layout::get_uint64(written.data() + d + checkpoint::parts_field), 5U);
  EXPECT_EQ(layout::get_uint64(written.data() + d + checkpoint::graphs_field), 1U);
  EXPECT_EQ(layout::get_uint64(written.data() + d + checkpoint::records_size_field), p.records.size());
  EXPECT_EQ(checkpoint::read_part(dir, run, 2, 5).records, p.records);
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace spectral::search

namespace spectral::search {
namespace {

// A class's tally, byte for byte, and back; bytes of another list or cut
// short refused.
TEST(ClassTally, TheBytesAreTheDocumentedLayout) {
  namespace at = class_tally_layout;
  class_tally tally;
  tally.everywhere = 3;
  tally.record_bytes = {100, 200};
  cospectral_counts a;
  a.graphs = 10;
  a.with_mate = 5;
  a.distinct = 7;
  a.classes = 2;
  // One class of two graphs and one of three: 5 graphs with a mate, and 10 - 5 + 2 = 7 distinct.
  a.classes_of_size = {{2, 1}, {3, 1}};
  tally.rows.push_back({matrix_kind::adjacency, a, 3});
  tally.rows.push_back({matrix_kind::generalized, cospectral_counts{10, 0, 10, 0, {}}, 0});
  const layout::bytes b = tally_bytes(tally);
  // The rows start after the header and one number for each of the two entries of record_bytes.
  const std::size_t row = at::tally_header_bytes + 2 * at::number_bytes;
  // Rows differ in length: the first carries two size entries and the second none, hence two fixed
  // parts but only two entries in all.
  ASSERT_EQ(b.size(), row + 2 * at::row_fixed_bytes + 2 * at::size_entry_bytes);
  EXPECT_EQ(layout::get_uint64(b.data() + at::tally_rows_field), 2U);
  EXPECT_EQ(layout::get_uint64(b.data() + at::tally_everywhere_field), 3U);
  EXPECT_EQ(layout::get_uint64(b.data() + at::tally_columns_field), 2U);
  EXPECT_EQ(layout::get_uint64(b.data() + at::tally_header_bytes + at::number_bytes), 200U);
  // Graphs, with a mate, distinct, classes, the largest class, how many sizes follow, then each
  // size with its count: (2, 1) and (3, 1). The matrix kind is not among these numbers, so the
  // reader must be given the list of kinds.
  const std::uint64_t first_row[] = {10, 5, 7, 2, 3, 2, 2, 1, 3, 1};
  for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(layout::get_uint64(b.data() + row + 8 * k), first_row[k]) << k;
  EXPECT_EQ(layout::get_uint64(b.data() + row + at::row_largest_field), 3U);
  // A row's start depends on the size entries of the row before it, here two.
  const std::size_t second = row + at::row_fixed_bytes + 2 * at::size_entry_bytes;
  EXPECT_EQ(layout::get_uint64(b.data() + second + at::row_distinct_field), 10U);
  EXPECT_EQ(layout::get_uint64(b.data() + second + at::row_sizes_field), 0U);

  const class_tally back = tally_from_bytes(b, {matrix_kind::adjacency, matrix_kind::generalized});
  // Writing the tally again compares all the stored numbers at once; the kind does not show in a
  // row's bytes and is checked by itself.
  EXPECT_EQ(tally_bytes(back), b);
  EXPECT_EQ(back.rows[1].kind, matrix_kind::generalized);
  EXPECT_THROW(tally_from_bytes(b, {matrix_kind::adjacency}), spectral::error);
  EXPECT_THROW(tally_from_bytes(layout::bytes(b.begin(), b.end() - 1), {matrix_kind::adjacency, matrix_kind::generalized}),
               spectral::error);
  // A byte too many is refused as well, even a zero: the length must match exactly.
  layout::bytes longer = b;
  longer.push_back(0);
  EXPECT_THROW(tally_from_bytes(longer, {matrix_kind::adjacency, matrix_kind::generalized}), spectral::error);
}

}  // namespace
}  // namespace spectral::search
