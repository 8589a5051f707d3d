// laplacian_energy run as a user runs it: "graphs_L.txt" of Laplacian
// matrices, then "Spectrum.txt", "array.dat", "energy.dat", the sorted run
// and the three energy reports compared with what they must hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "e2e_support.h"

using namespace e2e;
using test_support::run_result;
using test_support::work_dir;

namespace {

// Standard output is compared byte for byte, so both progress lines must match the tool's text,
// newline included. The sorting line also marks where the menus begin in the output.
const std::string counting = "Counting L-energies, please wait...\n";
const std::string sorting = "Sorting energies, please wait...\n";
const char* const program = "laplacian_energy";

// Compared with dir.names() as a whole vector, so order matters: the input graphs_L.txt belongs in
// the list, and a new file must go in its sorted place, capitals before lower case.
std::vector<std::string> passOutputs() {
  // run_manifest.txt: what --reuse checks, written when the passes end.
  return {"Spectrum.txt", "array.dat", "energy.dat", "graphs_L.txt", "run_manifest.txt", "sort1.dat", "sort2.dat"};
}

// The expected values are worked out by hand, so they do not depend on the tool. The energy is the
// sum of the eigenvalues' distances from 2m/n. For the star on 5 vertices the eigenvalues are 0,
// 1, 1, 1, 5 and 2m/n is 8/5 = 1.6, which gives 1.6 + 3 * 0.6 + 3.4 = 6.8.
struct known_graph {
  std::string header;
  matrix laplacian;
  // Twice the edge count, which is the sum of the Laplacian's diagonal: 4 + 1 + 1 + 1 + 1 = 8 for
  // the star.
  long double two_times_edges;
  long double energy;
};

// The star on n vertices has Laplacian energy 2n - 4 + 4/n; the complete
// graph 2(n - 1).
const std::vector<known_graph> known = {
    {"Graph 1, single edge", plainLaplacian(completeGraph(2)), 2, 2},
    {"Graph 2, triangle", plainLaplacian(completeGraph(3)), 6, 4},
    {"Graph 3, edgeless", plainLaplacian(emptyGraph(3)), 0, 0},
    {"Graph 4, star", plainLaplacian(starGraph(5)), 8, 2 * 5 - 4 + 4.0L / 5},
    {"Graph 5, K5", plainLaplacian(completeGraph(5)), 20, 2 * (5 - 1)},
    {"Graph 6, one vertex", plainLaplacian(emptyGraph(1)), 0, 0},
};

// The position in known becomes the graph number in the records, counted from 1, so reordering the
// list also changes the expected reports.
std::string knownCatalogue() {
  std::string text;
  for (const known_graph& g : known) text += entry(g.header, g.laplacian);
  return text;
}

TEST(EnergyTool, WritesSpectrumReportRecordsAndEnergies) {
  work_dir dir;
  dir.write("graphs_L.txt", knownCatalogue());
  // Choice 4 leaves the program, so exactly one menu is printed.
  const run_result result = run(program, dir, "4\n");
  ASSERT_TRUE(result.exitedWith(0)) << result.describe();
  // The tool echoes each header on its own line while it reads, before the counting message.
  std::string echoes;
  for (const known_graph& g : known) echoes += g.header + "\n";
  EXPECT_EQ(result.out, echoes + counting + sorting + energy_menu);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.names(), passOutputs());

  const std::string array = dir.read("array.dat");
  // Fatal on purpose: the loop below indexes spectra[g] and the raw bytes of each record, which
  // makes no sense if the file has another size.
  ASSERT_EQ(array.size(), known.size() * energy_spectrum_record_size);
  const std::vector<spectrum_rec> spectra = spectrumRecords(array, energy_spectrum_record_size);
  const std::vector<result_rec> energies = resultRecords(dir.read("energy.dat"));
  ASSERT_EQ(energies.size(), known.size());
  std::string expected_report;
  for (std::size_t g = 0; g < known.size(); ++g) {
    SCOPED_TRACE(known[g].header);
    const spectrum_rec& r = spectra[g];
    const std::size_t n = known[g].laplacian.size();
    EXPECT_EQ(r.graph_number, static_cast<std::int32_t>(g + 1));
    EXPECT_EQ(r.eigenvalue_count, static_cast<std::int32_t>(n));
    // The two 32-bit numbers fill bytes 0 to 7, and the eigenvalues start at 16. The gap must be
    // zero so that the same input gives the same file bytes.
    EXPECT_TRUE(zeros(r.raw, 8, 16));
    // A long double slot takes 16 bytes, of which the first 10 hold the value. For j = 1 the
    // padding checked is bytes 42 to 47.
    for (std::size_t j = 0; j < n; ++j) EXPECT_TRUE(zeros(r.raw, 16 + 16 * j + 10, 16 + 16 * j + 16)) << j;
    // The slots end at 528 = 16 + 16 * 32, so a record has room for 32 eigenvalues whatever the
    // order. For the triangle, bytes 64 to 527 must be zero.
    EXPECT_TRUE(zeros(r.raw, 16 + 16 * n, 528)) << "slots past the count";
    // Compared exactly, because 2m is a small whole number; the energy further down needs a margin
    // for rounding.
    EXPECT_EQ(r.two_times_edges, known[g].two_times_edges);
    EXPECT_TRUE(zeros(r.raw, 538, 544)) << "padding of 2m";
    EXPECT_TRUE(std::is_sorted(r.eigenvalues.begin(), r.eigenvalues.end()));

    EXPECT_EQ(energies[g].first, static_cast<std::int32_t>(g + 1));
    // The same layout idea in 32 bytes: the graph number at 0, the key in bytes 16 to 25, and
    // zeros between and after them.
    EXPECT_TRUE(zeros(energies[g].raw, 4, 16) && zeros(energies[g].raw, 26, 32));
    EXPECT_NEAR(static_cast<double>(energies[g].key), static_cast<double>(known[g].energy), 1e-9);

    // The spectrum line is built from the eigenvalues stored in array.dat, so the report must
    // agree with the records down to the printed digits, rounding included.
    expected_report += known[g].header + "\n\n" + reportRows(known[g].laplacian) + "\n\n" +
                       spectrumLine(r.eigenvalues) + "\n\n" + general12(known[g].two_times_edges) + "\n\n\n";
  }
  EXPECT_EQ(dir.read("Spectrum.txt"), expected_report);
  // The single edge's entry in full: 2m after the spectrum.
  EXPECT_EQ(expected_report.substr(0, expected_report.find("Graph 2")),
            "Graph 1, single edge\n\n1 -1 \n-1 1 \n\n\n" + spectrumLine(spectra[0].eigenvalues) + "\n\n2\n\n\n");
}

TEST(EnergyTool, MenuListsEnergiesInEachOrder) {
  work_dir dir;
  dir.write("graphs_L.txt", knownCatalogue());
  // Choices 1 to 3 write a report each; 0, 5 and -1 are no menu choices; 4 ends the run. One menu
  // is shown before each of the seven.
  const run_result result = run(program, dir, "1\n2\n3\n0\n5\n-1\n4\n");
  ASSERT_TRUE(result.exitedWith(0)) << result.describe();
  EXPECT_EQ(result.out.substr(result.out.find(sorting) + sorting.size()), repeated(energy_menu, 7));

  // This report follows catalogue order, whereas the other two follow the sorted run.
  EXPECT_EQ(dir.read("All_Energies.txt"), "1 : 2\n2 : 4\n3 : 0\n4 : 6.8\n5 : 8\n6 : 0\n");
  const std::string energies = dir.read("energy.dat");
  const std::string sorted = dir.read("sort2.dat");
  // Six records form a single chunk, whose sorted run ends in sort2.dat, and sort1.dat stays
  // empty.
  EXPECT_EQ(dir.read("sort1.dat"), "");
  EXPECT_TRUE(isSortedRunOf(energies, sorted, 1000));
  // Graphs 3 and 6 both have energy 0. Taking the expected order from the run file itself settles
  // how such ties are listed, and the descending report must be its exact reverse.
  const std::vector<result_rec> ascending = resultRecords(sorted);
  EXPECT_EQ(dir.read("Energies_Ascending.txt"), reportOf(ascending, energyLine));
  EXPECT_EQ(dir.read("Energies_Descending.txt"),
            reportOf(std::vector<result_rec>(ascending.rbegin(), ascending.rend()), energyLine));
}

TEST(EnergyTool, OtherChoicesAndUnusableInputShowTheMenuAgain) {
  struct menu_case {
    std::string input;
    int menus;
  };
  // In "x 1" the 1 is discarded with the rest of its line, or a report would appear. Blank lines
  // are skipped without a new menu, and end of input ends the program normally.
  const std::vector<menu_case> cases = {
      {"0\n5\n-1\n4\n", 4}, {"", 1}, {"abc\n4\n", 2}, {"x 1\n", 2}, {"\n\n", 1},
  };
  for (const menu_case& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    work_dir dir;
    dir.write("graphs_L.txt", knownCatalogue());
    const run_result result = run(program, dir, c.input);
    ASSERT_TRUE(result.exitedWith(0)) << result.describe();
    EXPECT_EQ(occurrences(result.out, energy_menu), c.menus);
    EXPECT_EQ(dir.names(), passOutputs()) << "no report written";
  }
}

TEST(EnergyTool, EmptyCatalogueGivesEmptyFilesAndReports) {
  work_dir dir;
  // A catalogue of blank lines holds no graph, which is not an error: the passes still run, and
  // the reports come out empty.
  dir.write("graphs_L.txt", "\n \n");
  const run_result result = run(program, dir, "1\n2\n3\n4\n");
  ASSERT_TRUE(result.exitedWith(0)) << result.describe();
  EXPECT_EQ(result.out, counting + sorting + repeated(energy_menu, 4));
  for (const char* name : {"Spectrum.txt", "array.dat", "energy.dat", "sort1.dat", "sort2.dat", "All_Energies.txt",
                           "Energies_Ascending.txt", "Energies_Descending.txt"})
    EXPECT_EQ(dir.read(name), "") << name;
}

TEST(EnergyTool, CatalogueProblemsKeepTheGraphsBefore) {
  work_dir dir;
  // Graph 2 has 33 vertices, one more than the 32 eigenvalue slots of a record. Graph 4 ends in
  // the middle of its second row, after 2 of 3 numbers.
  dir.write("graphs_L.txt", entry("Graph 1", plainLaplacian(completeGraph(2))) +
                                entry("Graph 2, big", plainLaplacian(emptyGraph(33))) +
                                entry("Graph 3", plainLaplacian(completeGraph(3))) + "Graph 4\n2 -1 -1\n-1 2\n");
  const run_result result = run(program, dir, "4\n");
  ASSERT_TRUE(result.exitedWith(3)) << result.describe();  // a graph skipped, the catalogue cut
  // The skipped graph is not echoed here; its header and its order appear on standard error
  // instead.
  EXPECT_EQ(result.out.substr(0, result.out.find(counting)), "Graph 1\nGraph 3\nUnexpected end of file\n");
  EXPECT_NE(result.err.find("Graph 2, big"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("33"), std::string::npos) << result.err;
  const std::vector<result_rec> energies = resultRecords(dir.read("energy.dat"));
  ASSERT_EQ(energies.size(), 2u);
  EXPECT_EQ(energies[0].first, 1);
  // A skipped graph still uses up its number, so the triangle stays graph 3 and is not renumbered
  // to 2.
  EXPECT_EQ(energies[1].first, 3);
}

TEST(EnergyTool, AllEnergiesWithEnergyDatGoneSaysSoAndGoesOn) {
  work_dir dir;
  dir.write("graphs_L.txt", knownCatalogue());
  // An interactive session is needed because the file has to vanish after the passes have written
  // it and before the choice that reads it.
  test_support::program_session session(test_support::programPath(program), dir);
  ASSERT_TRUE(session.waitForOutput(energy_menu)) << session.out();
  ASSERT_EQ(std::remove(dir.pathOf("energy.dat").c_str()), 0);
  // Remembers how much output has been seen, so that the next wait finds a new menu and not the
  // first one again.
  const std::size_t shown = session.out().size();
  session.send("1\n");
  ASSERT_TRUE(session.waitForOutput(energy_menu, shown)) << session.out();
  // The ascending report comes from the sorted run, so it still works without energy.dat.
  session.send("2\n4\n");
  const run_result result = session.finish();
  EXPECT_TRUE(result.exitedWith(0)) << result.describe();
  EXPECT_NE(result.err.find("\"energy.dat\""), std::string::npos) << result.err;
  EXPECT_FALSE(dir.exists("All_Energies.txt"));
  EXPECT_TRUE(dir.exists("Energies_Ascending.txt"));
}

// ------------------------------------------------------------ many chunks

// Order 1 and 2 graphs of four kinds in turn (energies 2, 0, 4, 0), so that
// equal keys meet in every chunk.
std::string repeatingLaplacians(int graphs) {
  // The edgeless graphs go in without plainLaplacian, since their Laplacian is the zero matrix as
  // well.
  const std::vector<matrix> kinds = {plainLaplacian(completeGraph(2)), emptyGraph(2),
                                     plainLaplacian(completeGraph(3)), emptyGraph(1)};
  std::string text;
  // g starts at 1, so graph 1 takes kinds[1] and graph 4 takes kinds[0]: the energies run 0, 4, 0,
  // 2 and then repeat.
  for (int g = 1; g <= graphs; ++g) text += entry(std::to_string(g), kinds[g % kinds.size()]);
  return text;
}

// The chunk size belongs to the build named in program and is not passed to it, so chunk_records
// must be kept in step with that build.
struct chunk_case {
  const char* program;
  int graphs;
  std::size_t chunk_records;
  const char* result_file;
  // GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown
  // as raw bytes.
  friend void PrintTo(const chunk_case& c, std::ostream* out) { *out << c.program << " with " << c.graphs; }
};

class energy_sort : public ::testing::TestWithParam<chunk_case> {};

TEST_P(energy_sort, SortsEnergiesIntoTheRunFileOfItsChunkCount) {
  const chunk_case& c = GetParam();
  work_dir dir;
  dir.write("graphs_L.txt", repeatingLaplacians(c.graphs));
  const run_result result = run(c.program, dir, "2\n3\n4\n");
  ASSERT_TRUE(result.exitedWith(0)) << result.describe();
  std::vector<std::string> names = passOutputs();
  // Both names start with E and sort before Spectrum.txt, so inserting them in front keeps the
  // list in order.
  names.insert(names.begin(), {"Energies_Ascending.txt", "Energies_Descending.txt"});
  EXPECT_EQ(dir.names(), names) << "no temporary files are left";
  // The run ends in one of the two files depending on the number of chunks: sort2.dat for one or
  // three chunks, sort1.dat for two. The other file must be left empty.
  const std::string other = std::string(c.result_file) == "sort1.dat" ? "sort2.dat" : "sort1.dat";
  EXPECT_EQ(dir.read(other), "");

  const std::string energies = dir.read("energy.dat");
  ASSERT_EQ(energies.size(), c.graphs * result_record_size);
  const std::string sorted = dir.read(c.result_file);
  EXPECT_TRUE(isSortedRunOf(energies, sorted, c.chunk_records));
  const std::vector<result_rec> ascending = resultRecords(sorted);
  EXPECT_EQ(dir.read("Energies_Ascending.txt"), reportOf(ascending, energyLine));
  EXPECT_EQ(dir.read("Energies_Descending.txt"),
            reportOf(std::vector<result_rec>(ascending.rbegin(), ascending.rend()), energyLine));
}

// Exactly 1,000 records are one chunk of the small-chunk build, 1,001 two.
INSTANTIATE_TEST_SUITE_P(
    Chunks, energy_sort,
    ::testing::Values(chunk_case{"laplacian_energy_small_chunk", 1000, 1000, "sort2.dat"},
                      chunk_case{"laplacian_energy_small_chunk", 1001, 1000, "sort1.dat"},
                      chunk_case{"laplacian_energy_small_chunk", 2500, 1000, "sort2.dat"},
                      chunk_case{"laplacian_energy", 1001, 10000000, "sort2.dat"}),
    [](const ::testing::TestParamInfo<chunk_case>& info) {
      // Test names must be unique within the suite. Two cases have 1001 graphs, and only the
      // prefix tells SmallChunk1001Graphs from FullChunk1001Graphs.
      return std::string(info.param.chunk_records == 1000 ? "SmallChunk" : "FullChunk") +
             std::to_string(info.param.graphs) + "Graphs";
    });

}  // namespace
