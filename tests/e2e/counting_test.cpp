// The counting pass and the external sort of the distance tools, seen from
// the files they leave: "distances.dat" in pair order with the distances of
// known spectra, and the sorted run in "sort1.dat" or "sort2.dat".
#include <gtest/gtest.h>

#include <cmath>

#include "e2e_support.h"

using namespace e2e;
using test_support::run_result;
using test_support::work_dir;

namespace {

std::vector<result_rec> distancesAfterRun(const std::string& program, const std::string& catalogue,
                                          work_dir& dir, run_result* result_out = nullptr) {
  dir.write("graphs.txt", catalogue);
  const run_result result = run(program, dir, "7\n");
  EXPECT_TRUE(result.exitedWith(0)) << result.describe();
  if (result_out) *result_out = result;
  return resultRecords(dir.read("distances.dat"));
}

TEST(CountingPass, OneRecordPerPairInPairOrder) {
  work_dir dir;
  const std::vector<int> numbers = {10, 11, 12, 12, 13};  // a number used twice still pairs
  const std::vector<matrix> graphs = {pathGraph(3), completeGraph(3), emptyGraph(3), pathGraph(3),
                                      starGraph(3)};
  std::string catalogue;
  for (std::size_t g = 0; g < graphs.size(); ++g) catalogue += entry(std::to_string(numbers[g]), graphs[g]);
  const std::vector<result_rec> records = distancesAfterRun("slaplacian_distances", catalogue, dir);
  ASSERT_EQ(records.size(), 10u);
  std::size_t at = 0;
  for (std::size_t k = 0; k < graphs.size(); ++k) {
    for (std::size_t m = k + 1; m < graphs.size(); ++m, ++at) {
      EXPECT_EQ(records[at].first, numbers[k]) << "record " << at;
      EXPECT_EQ(records[at].second, numbers[m]) << "record " << at;
      EXPECT_TRUE(zeros(records[at].raw, 8, 16) && zeros(records[at].raw, 26, 32)) << "record " << at;
    }
  }
  // P3 and the star on 3 vertices are the same graph: distance +0.
  EXPECT_EQ(records[3].key, 0.0L);
  EXPECT_FALSE(std::signbit(records[3].key));
}

TEST(CountingPass, NoPairsForOneGraph) {
  work_dir dir;
  run_result result;
  EXPECT_TRUE(distancesAfterRun("adjacency_distances", entry("Graph 1", cycleGraph(5)), dir, &result).empty());
  EXPECT_EQ(dir.read("distances.dat"), "");
  EXPECT_NE(result.out.find("Graph 1\nCounting distances, please wait...\n"), std::string::npos);
}

class known_distances : public ::testing::TestWithParam<tool_info> {};

// The path and the cycle on 5 vertices: their adjacency spectra are at
// distance exactly 2, and so are their Laplacian and signless Laplacian
// spectra (the cycle is the path with one edge added; each eigenvalue moves
// up, the trace by 2).  The same matrix twice gives +0.
TEST_P(known_distances, PathAgainstCycleIsTwo) {
  work_dir dir;
  const std::vector<result_rec> records = distancesAfterRun(
      GetParam().name, entry("1", pathGraph(5)) + entry("2", cycleGraph(5)) + entry("3", pathGraph(5)), dir);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_NEAR(static_cast<double>(records[0].key), 2.0, 1e-9);
  EXPECT_EQ(records[1].key, 0.0L);
  EXPECT_FALSE(std::signbit(records[1].key)) << "equal spectra give +0";
  EXPECT_NEAR(static_cast<double>(records[2].key), 2.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(DistanceTools, known_distances, ::testing::ValuesIn(distanceTools()),
                         [](const ::testing::TestParamInfo<tool_info>& info) { return info.param.name; });

// K2 (order 2) first, then K3 and P3 (order 3): the distance runs over the
// larger count with the missing eigenvalue as 0, and one notice says so.
TEST(CountingPass, MixedOrdersCountMissingEigenvaluesAsZero) {
  work_dir dir;
  run_result result;
  const std::vector<result_rec> records = distancesAfterRun(
      "adjacency_distances", entry("1", completeGraph(2)) + entry("2", completeGraph(3)) + entry("3", pathGraph(3)),
      dir, &result);
  ASSERT_EQ(records.size(), 3u);
  // K2: -1 1 [0]; K3: -1 -1 2; P3: -sqrt2 0 sqrt2.
  EXPECT_NEAR(static_cast<double>(records[0].key), 4.0, 1e-9);             // 0 + 2 + 2
  EXPECT_NEAR(static_cast<double>(records[1].key), 2 * std::sqrt(2.0), 1e-9);  // (sqrt2-1) + 1 + sqrt2
  EXPECT_NEAR(static_cast<double>(records[2].key), 2.0, 1e-9);
  const std::vector<spectrum_rec> spectra = spectrumRecords(dir.read("array.dat"), spectrum_record_size);
  ASSERT_EQ(spectra.size(), 3u);
  EXPECT_TRUE(zeros(spectra[0].raw, 16 + 2 * 16, spectrum_record_size)) << "slots past the count";
  EXPECT_EQ(occurrences(result.err, "\n"), 1) << "one notice: " << result.err;
  EXPECT_NE(result.err.find("adjacency_distances"), std::string::npos) << result.err;
}

// ------------------------------------------------------------------ sorting

// Order-3 graphs of four kinds in turn, numbered 1, 2, ...: few distinct
// distances, so equal keys meet in every chunk.
std::string repeatingCatalogue(int graphs) {
  const std::vector<matrix> kinds = {pathGraph(3), completeGraph(3), emptyGraph(3), starGraph(3)};
  std::string text;
  for (int g = 1; g <= graphs; ++g) text += entry("Graph " + std::to_string(g), kinds[g % kinds.size()]);
  return text;
}

struct sort_case {
  const char* program;
  int graphs;
  std::size_t chunk_records;
  const char* result_file;
  friend void PrintTo(const sort_case& c, std::ostream* out) { *out << c.program << " with " << c.graphs; }
};

class sorting_pass : public ::testing::TestWithParam<sort_case> {};

TEST_P(sorting_pass, SortsByKeyIntoTheRunFileOfItsChunkCount) {
  const sort_case& c = GetParam();
  work_dir dir;
  dir.write("graphs.txt", repeatingCatalogue(c.graphs));
  const run_result result = run(c.program, dir, "2\n7\n");
  ASSERT_TRUE(result.exitedWith(0)) << result.describe();
  EXPECT_NE(result.out.find("Counting distances, please wait...\nSorting distances, please wait...\n"),
            std::string::npos);

  const std::string other = std::string(c.result_file) == "sort1.dat" ? "sort2.dat" : "sort1.dat";
  const tool_info& tool = distanceTool("adjacency_distances");
  // Nothing else is left behind: no temporary chunk files (the manifest is
  // what --reuse checks).
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"array.dat", "distances.dat", tool.reports[1], "graphs.txt",
                                                   tool.spectra_report, "run_manifest.txt", "sort1.dat",
                                                   "sort2.dat"}));
  EXPECT_EQ(dir.read(other), "");
  const std::string input = dir.read("distances.dat");
  const std::string sorted = dir.read(c.result_file);
  ASSERT_EQ(input.size(), c.graphs * (c.graphs - 1) / 2 * result_record_size);
  EXPECT_TRUE(isSortedRunOf(input, sorted, c.chunk_records));
  EXPECT_EQ(dir.read(tool.reports[1]), reportOf(resultRecords(sorted), distanceLine));

  // The tie rule had equal keys in different chunks to decide.
  const std::vector<result_rec> records = resultRecords(input);
  if (records.size() > c.chunk_records) {
    bool tie_across_chunks = false;
    for (std::size_t k = c.chunk_records; k < records.size() && !tie_across_chunks; ++k)
      tie_across_chunks = records[k].key == records[0].key;
    EXPECT_TRUE(tie_across_chunks);
  }
}

// 45 graphs: 990 pairs, one chunk of 1,000; 46: 1,035, two chunks; 64:
// 2,016, three chunks.  The programs themselves sort 10,000,000 at a time.
INSTANTIATE_TEST_SUITE_P(
    Chunks, sorting_pass,
    ::testing::Values(sort_case{"adjacency_distances_small_chunk", 45, 1000, "sort2.dat"},
                      sort_case{"adjacency_distances_small_chunk", 46, 1000, "sort1.dat"},
                      sort_case{"adjacency_distances_small_chunk", 64, 1000, "sort2.dat"},
                      sort_case{"adjacency_distances", 64, 10000000, "sort2.dat"}),
    [](const ::testing::TestParamInfo<sort_case>& info) {
      return std::string(info.param.chunk_records == 1000 ? "SmallChunk" : "FullChunk") +
             std::to_string(info.param.graphs) + "Graphs";
    });

}  // namespace
