// The graph6 decoder, encoder and catalogue writer behind graph6_to_catalogue.
#include "graph6.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "matrix.h"
#include "matrix_text.h"

namespace {

using spectral::graph6::decode_status;

// Decodes a line that must be valid graph6. EXPECT is used because ASSERT cannot return from a
// function with a result; after a failure the caller goes on with whatever g holds.
spectral::graph6::graph decoded(const std::string& line) {
  spectral::graph6::graph g;
  const spectral::graph6::decode_result result = spectral::graph6::decode_line(line, g);
  EXPECT_EQ(result.status, decode_status::graph) << line << ": " << result.message;
  return g;
}

// Lists each edge once, as (i, j) with i < j, sorted by i and then j, so that two graphs can be
// compared with ==.
std::vector<std::pair<int, int>> edges(const spectral::graph6::graph& g) {
  std::vector<std::pair<int, int>> list;
  for (int i = 0; i < g.order; ++i) {
    for (int j = i + 1; j < g.order; ++j) {
      if (g.adjacent(i, j)) list.emplace_back(i, j);
    }
  }
  return list;
}

// Returns the catalogue text of g as a string, by letting the writer print to a stream in memory.
std::string entry(const spectral::graph6::graph& g, spectral::graph6::matrix_kind kind, long long number = 1) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  spectral::graph6::write_catalogue_entry(out, number, g, kind);
  // text and size are only sure to be set once the stream is flushed or closed, so this comes
  // before they are read. The buffer then belongs to the caller, hence the free below.
  std::fclose(out);
  std::string result(text, size);
  std::free(text);
  return result;
}

// The spectrum that the spectral programs compute from a catalogue entry,
// read back through their own matrix reader.
std::vector<long double> spectrumOfEntry(const std::string& text) {
  std::istringstream in(text);
  std::string header;
  // Takes the "Graph ..., n = ..." line off the stream, so that read_matrix starts at the first
  // row.
  std::getline(in, header);
  return spectral::matrix::spectrum(*spectral::catalogue::read_matrix(in).matrix);
}

// Each character carries its code minus 63. In "Bg", B is 66 - 63 = 3 vertices and g is 103 - 63 =
// 40, binary 101000: the pairs (0,1), (0,2), (1,2) read 1, 0, 1 and the last three bits are
// padding.
TEST(Graph6Decode, KnownGraphs) {
  // Path 0-1-2, K4, and the order 0 and 1 graphs.
  EXPECT_EQ(edges(decoded("Bg")), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
  // The '~' is 63, six one bits, which are all six pairs of four vertices.
  const spectral::graph6::graph k4 = decoded("C~");
  EXPECT_EQ(k4.order, 4);
  EXPECT_EQ(k4.edge_count(), 6);
  EXPECT_EQ(decoded("?").order, 0);
  EXPECT_EQ(decoded("@").order, 1);
  EXPECT_EQ(decoded("@").rows[0], 0U);
}

TEST(Graph6Decode, PetersenGraphIsCubicWithGirthFive) {
  const spectral::graph6::graph g = decoded("IheA@GUAo");
  ASSERT_EQ(g.order, 10);
  EXPECT_EQ(g.edge_count(), 15);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(g.degree(i), 3) << "vertex " << i;
  // No triangle and no 4-cycle: two vertices share at most one neighbour,
  // and adjacent ones none.
  for (int i = 0; i < 10; ++i) {
    for (int j = i + 1; j < 10; ++j) {
      // Each row is a bit mask of a vertex's neighbours, so the bits set in both rows are the
      // common neighbours.
      const int common = __builtin_popcountll(g.rows[i] & g.rows[j]);
      EXPECT_EQ(common, g.adjacent(i, j) ? 0 : 1) << i << "," << j;
    }
  }
}

TEST(Graph6Decode, HeaderAndCarriageReturnAreIgnored) {
  EXPECT_EQ(edges(decoded(">>graph6<<Bg\r")), edges(decoded("Bg")));
  spectral::graph6::graph g;
  // A header with nothing after it counts as a blank line, not as a malformed one.
  EXPECT_EQ(spectral::graph6::decode_line(">>graph6<<", g).status, decode_status::blank);
  EXPECT_EQ(spectral::graph6::decode_line("", g).status, decode_status::blank);
  EXPECT_EQ(spectral::graph6::decode_line("\r", g).status, decode_status::blank);
}

// Each case pins the status and a part of the message. Positions in messages count from 1. A bad
// character is reported ahead of a wrong length: "Bg " is also one too long, but the message names
// the space.
TEST(Graph6Decode, RejectsWhatIsNotGraph6) {
  struct bad_line {
    std::string text;
    decode_status status;
    std::string message_part;
  };
  const std::vector<bad_line> cases = {
      {"Bg ", decode_status::malformed, "character 3 is ' ' (code 32)"},
      {std::string("B\0", 2), decode_status::malformed, "character 2 is code 0"},
      {"B\x7f", decode_status::malformed, "code 127"},  // just past '~'
      {"C~~", decode_status::malformed, "order 4 takes 2 characters in graph6, this line has 3"},
      {"C", decode_status::malformed, "order 4 takes 2 characters in graph6, this line has 1"},
      {"?A", decode_status::malformed, "order 0 takes 1 character in graph6, this line has 2"},
      {"Bh", decode_status::malformed, "padding bits"},     // P3 with the first padding bit set
      {"Bg\r\r", decode_status::malformed, "code 13"},      // one carriage return only
      {"A\t", decode_status::malformed, "code 9"},
      {":Fa@x^", decode_status::malformed, "sparse6"},
      {";Fa@x^", decode_status::malformed, "sparse6"},
      {">>sparse6<<:Fa@x^", decode_status::malformed, "sparse6"},
      {"&B?", decode_status::malformed, "digraph6"},
      {"~??~", decode_status::unsupported_order, "this graph has order 63: order 63 or more is not supported"},
      {"~?Bg", decode_status::unsupported_order, "this graph has order 232"},
      {"~~?????~", decode_status::unsupported_order, "this graph has order 63: order 63 or more"},
      {"~??Dhc?", decode_status::malformed, "order 5 takes 6 characters in graph6 with its order in the long form"},
      {"~", decode_status::unsupported_order, "order 63 or more"},
  };
  for (const bad_line& c : cases) {
    spectral::graph6::graph g;
    const spectral::graph6::decode_result result = spectral::graph6::decode_line(c.text, g);
    EXPECT_EQ(result.status, c.status) << c.text;
    EXPECT_NE(result.message.find(c.message_part), std::string::npos) << c.text << ": " << result.message;
  }
}

TEST(Graph6Decode, LengthOfAnOverlongLineCountsWholly) {
  // A reader that keeps the first bytes of a long line passes its full length.
  spectral::graph6::graph g;
  // "C~" alone decodes as K4; only the length passed in makes this line malformed.
  const spectral::graph6::decode_result result = spectral::graph6::decode_line("C~", g, 5000);
  EXPECT_EQ(result.status, decode_status::malformed);
  EXPECT_NE(result.message.find("this line has 5000"), std::string::npos) << result.message;
}

TEST(Graph6Encode, RoundTripOfRandomGraphsOfEveryOrder) {
  // The fixed seed gives the same graphs on every run, so a failure can be repeated.
  std::mt19937_64 random(20240607);
  for (int n = 0; n <= spectral::graph6::max_order; ++n) {
    // Densities 0 and 1 give the empty and the complete graph, so data bits all clear and all set
    // are covered at each order.
    for (const double density : {0.0, 0.3, 1.0}) {
      spectral::graph6::graph g;
      g.order = n;
      std::bernoulli_distribution edge(density);
      for (int j = 1; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
          if (edge(random)) g.connect(i, j);
        }
      }
      const std::string text = spectral::graph6::encode(g);
      // One character for the order, then n(n - 1)/2 bits packed six to a character, rounded up.
      // For n = 5 that is 10 bits, (10 + 5) / 6 = 2, so 3 characters. For n = 0 the product is 0
      // and only the order character remains.
      EXPECT_EQ(text.size(), 1 + (static_cast<std::size_t>(n) * (n - 1) / 2 + 5) / 6);
      const spectral::graph6::graph back = decoded(text);
      EXPECT_EQ(back.order, n);
      EXPECT_EQ(back.rows, g.rows) << "order " << n << " density " << density;
      // The same order in either long form of N(n) is the same graph.
      const char low = static_cast<char>(63 + n);
      for (const std::string& order_bytes : {std::string("~??") + low, std::string("~~?????") + low}) {
        // The short order character is dropped and the edge data stays as it was.
        const std::string long_form = order_bytes + text.substr(1);
        const spectral::graph6::graph same = decoded(long_form);
        EXPECT_EQ(same.order, n) << long_form;
        EXPECT_EQ(same.rows, g.rows) << long_form;
      }
    }
  }
  spectral::graph6::graph complete;
  complete.order = spectral::graph6::max_order;
  for (int j = 1; j < complete.order; ++j) {
    for (int i = 0; i < j; ++i) complete.connect(i, j);
  }
  // Order 62 has 1891 pairs, which take 316 characters, so 317 with the order.
  EXPECT_EQ(spectral::graph6::encode(complete).size(), spectral::graph6::max_line_length);
  // The longest accepted line: 10 characters of header, 8 of order in its longest form, 316 of
  // edges and a carriage return, 335 in all. Changing max_order means changing the '}' here, which
  // stands for 62.
  const std::string longest = ">>graph6<<~~?????}" + spectral::graph6::encode(complete).substr(1) + "\r";
  EXPECT_EQ(longest.size(), spectral::graph6::max_text_line_length);
  EXPECT_EQ(decoded(longest).rows, complete.rows);
}

// The Laplacian has the degrees on its diagonal and -1 for each edge, so the middle vertex of the
// path gets 2. Rows end without a trailing space.
TEST(CatalogueEntry, AdjacencyAndLaplacianOfThePath) {
  const spectral::graph6::graph p3 = decoded("Bg");
  EXPECT_EQ(entry(p3, spectral::graph6::matrix_kind::adjacency, 12), "Graph 12, n = 3\n0 1 0\n1 0 1\n0 1 0\n");
  EXPECT_EQ(entry(p3, spectral::graph6::matrix_kind::laplacian), "Graph 1, n = 3\n1 -1 0\n-1 2 -1\n0 -1 1\n");
  EXPECT_EQ(entry(decoded("@"), spectral::graph6::matrix_kind::laplacian), "Graph 1, n = 1\n0\n");
}

TEST(CatalogueEntry, LargestOrderWritesWholeRows) {
  spectral::graph6::graph complete;
  complete.order = spectral::graph6::max_order;
  for (int j = 1; j < complete.order; ++j) {
    for (int i = 0; i < j; ++i) complete.connect(i, j);
  }
  std::istringstream in(entry(complete, spectral::graph6::matrix_kind::laplacian));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Graph 1, n = 62");
  std::getline(in, line);
  EXPECT_EQ(line.substr(0, 9), "61 -1 -1 ");
  // The first row is "61" followed by 61 times " -1", 185 characters.
  EXPECT_EQ(line.size(), 2 + 61 * 3u);
}

TEST(CatalogueEntry, ProgramsReadThePetersenSpectra) {
  // Adjacency spectrum 3, 1 (5 times), -2 (4 times); Laplacian 0, 2 (5), 5 (4).
  const spectral::graph6::graph petersen = decoded("IheA@GUAo");
  // The vectors are compared exactly and in order, so the spectrum has to come out ascending and
  // as these very integers. Every vertex has degree 3, so each Laplacian value is 3 minus an
  // adjacency value: 3, 1 and -2 give 0, 2 and 5.
  const std::vector<long double> adjacency = {-2, -2, -2, -2, 1, 1, 1, 1, 1, 3};
  const std::vector<long double> laplacian = {0, 2, 2, 2, 2, 2, 5, 5, 5, 5};
  EXPECT_EQ(spectrumOfEntry(entry(petersen, spectral::graph6::matrix_kind::adjacency)), adjacency);
  EXPECT_EQ(spectrumOfEntry(entry(petersen, spectral::graph6::matrix_kind::laplacian)), laplacian);
}

TEST(LineReader, BoundsWhatItKeepsAndCountsLines) {
  // Four lines: one with a carriage return, an empty one, one longer than the reader keeps, and a
  // last one without a newline.
  std::string input = "Bg\r\n\n" + std::string(3000, 'A') + "\nC~";
  std::FILE* in = fmemopen(input.data(), input.size(), "r");
  spectral::graph6::line_reader lines(in);
  ASSERT_TRUE(lines.next());
  // The reader takes off the newline but leaves the carriage return, which decode_line ignores.
  EXPECT_EQ(lines.text(), "Bg\r");
  ASSERT_TRUE(lines.next());
  EXPECT_EQ(lines.length(), 0U);
  ASSERT_TRUE(lines.next());
  EXPECT_EQ(lines.length(), 3000U);
  // Only a first part of the long line is kept while length() gives all 3000. The rest must still
  // be read past, or the next call would return more of the same line instead of "C~".
  EXPECT_LT(lines.text().size(), 3000U);
  ASSERT_TRUE(lines.next());
  EXPECT_EQ(lines.text(), "C~");
  EXPECT_EQ(lines.line_number(), 4);
  EXPECT_FALSE(lines.next());
  std::fclose(in);
}

}  // namespace
