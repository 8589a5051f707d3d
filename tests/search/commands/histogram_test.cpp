// The histogram command against the plain all-pairs histogram (every x87
// distance binned on the long double edges, all_pairs_oracle.h), on inputs that
// reach the command's shortcuts: orders mixed in one input, repeated
// graphs, coordinates equal in every graph, widths that are not whole
// numbers of ticks or not exact in binary, and inputs with no pairs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "all_pairs_oracle.h"
#include "commands/histogram.h"
#include "error.h"
#include "search_fixture.h"

namespace {

using search_test::scratch;
using spectral::search::matrix_kind;

const std::string search = SEARCH_PROGRAM;

struct matrix_case {
  const char* option;
  matrix_kind kind;
};

const matrix_case matrices[] = {
    {"A", matrix_kind::adjacency},
    {"L", matrix_kind::laplacian},
    {"Q", matrix_kind::signless_laplacian},
    {"S", matrix_kind::seidel},
};

// The counts the command writes, bin 0 to the last non-empty one.
std::vector<unsigned long long> command_counts(const scratch& dir, const char* matrix, const std::string& width) {
  const search_test::run_result r = dir.run("'" + search + "' histogram " + width + " --matrix " + matrix + " graphs.g6");
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<unsigned long long> counts;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(':') != std::string::npos) continue;
    std::istringstream fields(line);
    std::string low;
    std::string high;
    unsigned long long count = 0;
    fields >> low >> high >> count;
    counts.push_back(count);
  }
  return counts;
}

std::vector<unsigned long long> all_pairs_counts(const scratch& dir, matrix_kind kind, const std::string& width) {
  const std::vector<std::uint64_t> all_pairs =
      search_oracle::histogram_counts(dir.path() + "/graphs.g6", kind, std::strtold(width.c_str(), nullptr));
  std::vector<unsigned long long> counts(all_pairs.begin(), all_pairs.end());
  // The command writes bin 0 even when no pair is in it.
  if (counts.empty()) counts.push_back(0);
  return counts;
}

TEST(Histogram, MatchesAllPairsOnMixedOrdersAndOddWidths) {
  const std::string lines = search_test::mixed_orders_graph6();
  scratch dir;
  dir.write("graphs.g6", lines);
  for (const matrix_case& m : matrices) {
    for (const std::string width : {"0.25", "1", "2", "0.1", "0.3", "0.7", "0.001", "1.0000000000001"}) {
      EXPECT_EQ(command_counts(dir, m.option, width), all_pairs_counts(dir, m.kind, width)) << m.option << " " << width;
    }
  }
}

// One graph (no pairs), copies of one graph (every coordinate the same in
// all graphs: every distance 0), and graphs differing in one coordinate.
TEST(Histogram, FewGraphsAndEqualCoordinates) {
  scratch dir;
  for (const std::string lines : {"D?{\n", "D?{\nD?{\nD?{\n", "A_\nA_\nA?\nBw\n", "C~\nC~\nC^\n"}) {
    dir.write("graphs.g6", lines);
    for (const matrix_case& m : matrices) {
      for (const std::string width : {"0.25", "0.001"}) {
        EXPECT_EQ(command_counts(dir, m.option, width), all_pairs_counts(dir, m.kind, width))
            << m.option << " " << width << " on " << lines;
      }
    }
  }
}

// The bin count is most / width rounded down, plus three, up to the limit;
// every width that gives more is refused, down to those whose quotient no
// integer type holds (converting it would be undefined).
TEST(HistogramBins, MoreThanTheLimitIsRefusedForEveryWidth) {
  using spectral::search::bin_count;
  using spectral::search::max_bins;
  EXPECT_EQ(bin_count(10.0L, 1.0L), 13);
  EXPECT_EQ(bin_count(10.0L, 0.3L), 36);
  EXPECT_EQ(bin_count(static_cast<long double>(max_bins) - 2.5L, 1.0L), max_bins);
  for (const long double width : {1.0L, 1e-20L, 1e-300L, 1e-4900L}) {
    const long double most = width == 1.0L ? static_cast<long double>(max_bins) - 2 : 1.0L;
    try {
      bin_count(most, width);
      ADD_FAILURE() << "width " << width << " was taken";
    } catch (const spectral::error& refused) {
      EXPECT_STREQ(refused.what(), "a width that small makes more than 10^8 bins");
    }
  }
}

}  // namespace
