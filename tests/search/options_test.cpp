/*
 * Checks how command-line words become an options value, and which lines are refused with
 * usage_error. Both tests go through parse, which supplies the program name ahead of the words
 * given, so each test lists only what a user would type after it. The first compares fields of
 * accepted lines, the second only that parsing throws.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spectral_search {
namespace {

options parse(std::vector<const char*> words) {
  // The first word of an argv is the program's name, so without this the first real word would
  // stand in its place. The list is a copy, and the caller's stays as it was.
  words.insert(words.begin(), "spectral_search");
  return parse_options(static_cast<int>(words.size()), words.data());
}

TEST(Options, OptionsMayStandBeforeOrAfterTheCommand) {
  const options a = parse({"--matrix", "Q", "below", "0.5", "--count"});
  const options b = parse({"below", "0.5", "--count", "--matrix", "Q"});
  for (const options& o : {a, b}) {
    EXPECT_EQ(o.what, command::below);
    // 0.5 is exact in binary, so plain equality holds here.
    EXPECT_EQ(o.distance, 0.5L);
    EXPECT_TRUE(o.count_only);
    EXPECT_EQ(o.matrix, matrix_kind::signless_laplacian);
    // With no file named, the input is "-".
    EXPECT_EQ(o.input, "-");
  }
  const options c = parse({"nearest", "7", "graphs.g6", "--names", "graph6", "--threads", "3"});
  EXPECT_EQ(c.k, 7);
  EXPECT_EQ(c.input, "graphs.g6");
  EXPECT_EQ(c.names, naming::graph6);
  EXPECT_EQ(c.threads, 3);
  const options d = parse({"--catalogue", "graphs.txt", "cospectral", "--list", "--matrix", "A"});
  EXPECT_EQ(d.format, input_format::catalogue);
  // --catalogue sets both the format and the input, which is why the refused lines below include
  // one with a second file beside it.
  EXPECT_EQ(d.input, "graphs.txt");
  EXPECT_TRUE(d.list);
}

TEST(Options, BadCommandLinesAreRefused) {
  const std::vector<std::vector<const char*>> bad = {
      {},
      {"frobnicate"},
      {"below"},
      {"below", "-1"},
      {"below", "x"},
      {"below", "nan"},
      {"nearest", "0"},
      {"nearest", "2.5"},
      {"histogram", "0"},
      {"cospectral", "--matrix", "X"},
      {"cospectral", "--matrix"},
      {"cospectral", "--bogus"},
      {"cospectral", "a.g6", "b.g6"},
      {"cospectral", "a.g6", "--catalogue", "b.txt"},
      {"below", "1", "--list"},
      {"cospectral", "--count"},
      {"cospectral", "--threads", "0"},
      {"cospectral", "--names", "letters"},
  };
  for (const auto& words : bad) {
    // The words are joined for the failure message, since the exception alone would not tell which
    // line was accepted.
    std::string shown;
    for (const char* w : words) shown += std::string(w) + " ";
    EXPECT_THROW(parse(words), usage_error) << shown;
  }
}

}  // namespace
}  // namespace spectral_search
