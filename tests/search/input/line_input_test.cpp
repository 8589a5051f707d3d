// files::line_input, the reader under every text input of the search: lines
// assembled across reads however short, long lines kept in part with their
// full length, and the last line without a line feed.
#include "file_io.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace spectral::files {
namespace {

struct line {
  std::string text;
  std::size_t length;
  std::int64_t number;
};

std::vector<line> lines_of(line_input& in) {
  std::vector<line> read;
  while (in.next()) read.push_back({std::string(in.text()), in.length(), in.line_number()});
  return read;
}

// A pipe whose writer hands over `piece` bytes at a time, so that every
// read of the other end is short and lines straddle reads.
TEST(LineInput, LinesComeWholeOverAPipeWrittenInSmallPieces) {
  const std::string text = "first\n\n" + std::string(20, 'x') + "\nlast without line feed";
  const std::vector<line> expected = {
      {"first", 5, 1}, {"", 0, 2}, {std::string(8, 'x'), 20, 3}, {"last wit", 22, 4}};
  for (const std::size_t piece : {1, 3, 7, 64}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
      for (std::size_t at = 0; at < text.size(); at += piece) {
        const std::size_t size = std::min(piece, text.size() - at);
        EXPECT_EQ(::write(ends[1], text.data() + at, size), static_cast<ssize_t>(size));
      }
      ::close(ends[1]);
    });
    line_input in(ends[0], "the pipe", 8);
    const std::vector<line> read = lines_of(in);
    writer.join();
    ::close(ends[0]);
    ASSERT_EQ(read.size(), expected.size()) << piece;
    for (std::size_t k = 0; k < read.size(); ++k) {
      EXPECT_EQ(read[k].text, expected[k].text) << piece << " line " << k;
      EXPECT_EQ(read[k].length, expected[k].length) << piece << " line " << k;
      EXPECT_EQ(read[k].number, expected[k].number) << piece << " line " << k;
    }
    EXPECT_FALSE(in.next());  // the end stays the end
  }
}

// A reader with a longest line stops at it: a line with no line feed
// within longest bytes ends cut, and so does the input, however much of it
// there is (/dev/zero has no end); a line of exactly longest bytes is whole.
TEST(LineInput, ALineWithNoLineEndWithinTheLongestIsCutAndEndsTheInput) {
  const std::size_t longest = 10;
  for (const std::size_t kept : {std::size_t{4}, std::size_t{64}}) {
    line_input in("/dev/zero", kept, longest);
    ASSERT_TRUE(in.next());
    EXPECT_TRUE(in.cut());
    EXPECT_EQ(in.length(), longest + 1);
    EXPECT_EQ(in.text(), std::string(std::min(kept, longest + 1), '\0'));
    EXPECT_FALSE(in.next());
  }
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string text = std::string(10, 'a') + "\n" + std::string(9, 'b') + "\n" + std::string(30, 'c') + "\nd\n";
  ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(ends[1]);
  line_input in(ends[0], "the pipe", 64, longest);
  const std::vector<line> read = lines_of(in);
  ::close(ends[0]);
  ASSERT_EQ(read.size(), 3U);
  EXPECT_EQ(read[0].text, std::string(10, 'a'));
  EXPECT_EQ(read[1].length, 9U);
  EXPECT_EQ(read[2].text, std::string(11, 'c'));
  EXPECT_EQ(read[2].length, 11U);
}

}  // namespace
}  // namespace spectral::files
