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
#include "arithmetic/exact_spectrum.h"
#include "commands/histogram.h"
#include "error.h"
#include "points/spectra_table.h"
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

// Spectra whose distances lie a few ticks, or about the float filter's
// error, from bin edges, with coordinates large enough that the filter's
// error spans some 10^8 ticks (and small enough for wide bins, where the
// filter runs): every pair binned as its exact distance says.  Graph j has
// nine coordinates; the last one puts the sum at k_j edges + offset_j.
TEST(Histogram, PairsAtAndNearEdgesUnderTheFloatFilter) {
  using spectral::search::spectra_table;
  const std::int64_t tick = spectral::search::ticks_per_unit;
  const std::int64_t offsets[] = {0, 1, -1, 2, -2, 3, -3, 100000000, -100000000, 600000000, -600000000, 700000000,
                                  -700000000, 1000000000, -1000000000, 5000000000, -5000000000, 125000000000};
  for (const long double width : {0.25L, 0.3L}) {
    const std::int64_t edge = static_cast<std::int64_t>(width * tick);
    spectra_table table(9);
    std::int64_t number = 0;
    for (std::int64_t k = 10; k < 14; ++k) {
      for (const std::int64_t offset : offsets) {
        std::int64_t ticks[9];
        std::int64_t rest = 0;
        for (int p = 0; p < 8; ++p) {
          ticks[p] = (7 + 3 * p) * tick + 123456789 * (p + 1) * (k - 9);
          rest += ticks[p];
        }
        ticks[8] = k * 40 * edge + offset - rest + 150 * tick;
        table.append(ticks, 9, ++number);
      }
    }
    std::vector<std::uint64_t> expected;
    for (std::size_t a = 0; a < table.size(); ++a) {
      for (std::size_t b = a + 1; b < table.size(); ++b) {
        std::int64_t x[9];
        std::int64_t y[9];
        for (int p = 0; p < 9; ++p) {
          x[p] = table.ticks(a, p);
          y[p] = table.ticks(b, p);
        }
        const long double d = spectral::search::exact_distance(x, y, 9);
        std::size_t bin = static_cast<std::size_t>(d / width);
        while (bin > 0 && d < static_cast<long double>(bin) * width) --bin;
        while (d >= static_cast<long double>(bin + 1) * width) ++bin;
        if (expected.size() <= bin) expected.resize(bin + 1, 0);
        ++expected[bin];
      }
    }
    const spectral::search::histogram_bins counted = spectral::search::histogram_of(table, width, 2);
    std::vector<std::uint64_t> found = counted.counts;
    while (!found.empty() && found.back() == 0) found.pop_back();
    EXPECT_EQ(found, expected) << "width " << width;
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
