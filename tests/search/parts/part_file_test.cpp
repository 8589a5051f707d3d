// The part file of a checkpoint, byte for byte: the layout checkpoint.h
// states, which files written by earlier runs hold and later runs must
// read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "fnv1a.h"
#include "parts/checkpoint.h"
#include "parts/part_records.h"

namespace spectral::search {
namespace {

std::vector<unsigned char> file_bytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  EXPECT_NE(in, nullptr) << path;
  if (in == nullptr) return bytes;
  for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
  std::fclose(in);
  return bytes;
}

TEST(PartFile, TheBytesAreTheDocumentedLayout) {
  char name[] = "/tmp/part_file_test_XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const std::string dir = name;
  const std::string run = "spectral_search run\nword cospectral\n";  // 36 bytes
  checkpoint::part p;
  const unsigned char key[] = {1, 2, 3};
  records::append(p.records, 7, 8, "", key, 3);
  p.graphs = 1;
  checkpoint::write_part(dir, run, 2, 5, p);

  std::vector<unsigned char> expected = {'S', 'S', 'P', 'A', 'R', 'T', '0', '1', 36, 0, 0, 0, 0, 0, 0, 0};
  expected.insert(expected.end(), run.begin(), run.end());
  for (const unsigned char field : {2, 5, 1}) {  // part, parts, graphs
    expected.push_back(field);
    expected.insert(expected.end(), 7, 0);
  }
  expected.push_back(static_cast<unsigned char>(p.records.size()));
  expected.insert(expected.end(), 7, 0);
  expected.insert(expected.end(), p.records.begin(), p.records.end());
  layout::append_uint64(expected, spectral::fnv1a(expected.data(), expected.size()));
  const std::vector<unsigned char> written = file_bytes(checkpoint::part_path(dir, 2, 5));
  EXPECT_EQ(written, expected);

  // The named offsets point at the fields.
  const std::size_t d = checkpoint::description_offset + run.size();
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
