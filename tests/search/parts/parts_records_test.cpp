// The plan of a run in parts, as units: the records a part holds, byte for
// byte, and the checkpoint's parts coming back as written while files of
// another run, renamed, cut short or changed are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "fnv1a.h"
#include "parts/checkpoint.h"
#include "parts/part_records.h"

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
  // Sizes past one byte: a 300-byte name (0x012c) and 258 bytes of data
  // (0x0102) come back whole.
  byte_buffer wide;
  const std::string long_name(300, 'x');
  const std::vector<unsigned char> long_data(258, 5);
  records::append(wide, 1, 2, long_name, long_data.data(), long_data.size());
  EXPECT_EQ(wide[records::name_size_offset], 0x2c);
  EXPECT_EQ(wide[records::name_size_offset + 1], 0x01);
  EXPECT_EQ(wide[records::name_offset + 300 + 1], 0x01);
  records::reader wide_in(wide, "test");
  ASSERT_TRUE(wide_in.next(r));
  EXPECT_EQ(r.name, long_name);
  EXPECT_EQ(r.data_size, 258U);
  EXPECT_FALSE(wide_in.next(r));
  // A block cut anywhere inside a record is refused, not misread.
  for (std::size_t cut = 1; cut < expected.size(); ++cut) {
    const byte_buffer short_block(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(cut));
    records::reader bad(short_block, "test");
    EXPECT_THROW(bad.next(r), std::runtime_error) << cut;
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
  const std::string run = "spectral_search run\nword cospectral\ninput 10 bytes\nformat 2\n";
  checkpoint::claim(dir_, run);
  checkpoint::claim(dir_, run);  // the same run again: accepted
  EXPECT_THROW(checkpoint::claim(dir_, run + "word --list\n"), spectral::error);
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
  EXPECT_THROW(checkpoint::read_part(dir_, run + "x", 2, 5), spectral::error);
  const std::string path = checkpoint::part_path(dir_, 2, 5);
  ASSERT_EQ(std::rename(path.c_str(), checkpoint::part_path(dir_, 3, 5).c_str()), 0);
  EXPECT_THROW(checkpoint::read_part(dir_, run, 3, 5), spectral::error);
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
    EXPECT_THROW(checkpoint::read_part(dir_, run, 2, 5), spectral::error) << "byte " << at;
  }
  std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() - 9);
  EXPECT_THROW(checkpoint::read_part(dir_, run, 2, 5), spectral::error);
}

// The description's lines, byte for byte: the head, the words of the
// command line, the input's size and hash, the format last.
TEST_F(CheckpointDir, TheDescriptionIsTheDocumentedLines) {
  const std::string input = dir_ + "/two.g6";
  std::ofstream(input) << "A_\n";
  run_request chosen;
  chosen.what = command::below;
  chosen.distance = 0.5L;
  chosen.matrix = matrix_kind::laplacian;
  chosen.parts = 3;
  chosen.input = input;
  // The toolkit's FNV-1a (fnv1a.h) of the file's bytes.
  const unsigned char bytes[] = {'A', '_', '\n'};
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(spectral::fnv1a(bytes, 3)));
  EXPECT_EQ(checkpoint::describe_run(chosen),
            "spectral_search run\nword below\nword 0.5\nword --matrix\nword L\nword --names\nword number\n"
            "word --parts\nword 3\nword " + input + "\ninput 3 bytes, FNV-1a " + hash + "\nformat 2\n");
}

// A checkpoint of another format, or of none (written before the format
// line), is refused, whether resumed or merged, with one line that names
// it and says to start afresh; one of this format that differs otherwise
// belongs to another run.
TEST_F(CheckpointDir, ACheckpointOfAnotherFormatIsRefused) {
  const std::string run = "spectral_search run\nword cospectral\ninput 10 bytes\nformat 2\n";
  const std::string start = "the checkpoint \"" + dir_ + "\" ";
  const std::string afresh = ", not this program's format 2: start afresh in a new directory";
  const struct {
    std::string recorded;
    std::string message;
  } cases[] = {
      {"spectral_search run\nword cospectral\ninput 10 bytes\n", start + "has no format version (it is of format 1)" + afresh},
      {"spectral_search run\nword cospectral\ninput 10 bytes\nformat 3\n", start + "is of format 3" + afresh},
      {"spectral_search run\nformat 2\ninput 10 bytes\n", start + "has no format version (it is of format 1)" + afresh},
  };
  for (const auto& c : cases) {
    std::ofstream(dir_ + "/run") << c.recorded;
    for (const bool merged : {false, true}) {
      try {
        if (merged) {
          checkpoint::read_description(dir_);
        } else {
          checkpoint::claim(dir_, run);
        }
        ADD_FAILURE() << c.recorded << " was taken";
      } catch (const error& refused) {
        EXPECT_EQ(refused.kind(), error_kind::failure);
        EXPECT_EQ(std::string(refused.what()), c.message) << merged;
      }
    }
  }
  std::ofstream(dir_ + "/run") << "spectral_search run\nword below\ninput 10 bytes\nformat 2\n";
  try {
    checkpoint::claim(dir_, run);
    ADD_FAILURE() << "another run's checkpoint was taken";
  } catch (const error& refused) {
    EXPECT_NE(std::string(refused.what()).find("belongs to another run"), std::string::npos) << refused.what();
  }
}

}  // namespace
}  // namespace spectral::search
