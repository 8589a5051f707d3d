// distribution_bins, the streaming histogram behind plot_distribution, run on
// small run files and reports written here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "result_record.h"

namespace {

// One run of the tool, taken apart by runBins. status stays -1 unless the command ended through an
// exit, and counts keeps the bins in the order they were printed, which the tests compare as well
// as the numbers.
struct bins_output {
  int status = -1;
  std::map<std::string, std::string> fields;         // "records" -> "7", ...
  std::vector<std::pair<std::string, long>> counts;  // "low high" -> count
  std::string text;
};

// Makes the shell take s as one word, spaces included. s must hold no single quote itself, as that
// would end the word early.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Runs the tool through the shell, inside dir, and parses its standard output. arguments goes in
// unquoted, so the shell splits it into words. Standard error lands in bins_err.txt in dir, which
// each run overwrites, so a test has to read it before its next run.
bins_output runBins(const test_support::work_dir& dir, const std::string& arguments) {
  const std::string command =
      "cd " + quoted(dir.path()) + " && " + quoted(DISTRIBUTION_BINS_PATH) + " " + arguments + " 2> bins_err.txt";
  bins_output result;
  std::FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.text.append(buffer, got);
  const int wait_status = pclose(pipe);
  // The shell passes on the tool's own exit status, so the tests can tell 1 from 2; an end by
  // signal gives -1.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  std::istringstream lines(result.text);
  std::string line;
  while (std::getline(lines, line)) {
    // A line with ": " is a field, as "records: 7" gives fields["records"] = "7"; the rest are
    // taken as bins.
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos) {
      result.fields[line.substr(0, colon)] = line.substr(colon + 2);
    } else {
      // The count follows the last space: "0 0.5 2" becomes the key "0 0.5" and the count 2. stol
      // throws if no number stands there.
      const std::size_t last = line.rfind(' ');
      result.counts.emplace_back(line.substr(0, last), std::stol(line.substr(last + 1)));
    }
  }
  return result;
}

// Builds the bytes of a run file, one record for each key in the order given. Record k carries k +
// 1 as its first graph, and the bytes not set here stay zero.
std::string records(const std::vector<long double>& keys) {
  std::string bytes;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    unsigned char record[spectral::runs::records::result_record_size] = {};
    spectral::layout::put_int32(record + 0 /* first graph */, static_cast<std::int32_t>(k + 1));
    spectral::layout::put_extended(record + spectral::runs::records::key_offset, keys[k]);
    // The length is passed because a record holds zero bytes, at which a plain C string would
    // stop.
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
  }
  return bytes;
}

using counts = std::vector<std::pair<std::string, long>>;

TEST(DistributionBins, SortedRunFileInRoundBins) {
  test_support::work_dir dir;
  dir.write("sort2.dat", records({0, 0, 0.5L, 1, 2, 2, 3.25L}));
  const bins_output out = runBins(dir, "--bins 4 sort2.dat");
  ASSERT_EQ(out.status, 0) << out.text;
  EXPECT_EQ(out.fields.at("records"), "7");
  EXPECT_EQ(out.fields.at("format"), "binary");
  EXPECT_EQ(out.fields.at("kind"), "pairs");
  EXPECT_EQ(out.fields.at("min"), "0");
  EXPECT_EQ(out.fields.at("max"), "3.25");
  // 3.25 / 4 rounds up to bins of width 1; a value on an edge opens its bin.
  EXPECT_EQ(out.counts, (counts{{"0 1", 3}, {"1 2", 1}, {"2 3", 2}, {"3 4", 1}}));
}

TEST(DistributionBins, UnsortedFileTakesItsRangeFromEveryRecord) {
  // First and last keys 1 and 2, yet 0 and 5 lie between them.
  test_support::work_dir dir;
  dir.write("distances.dat", records({1, 5, 0, 2}));
  // The range 5 over 5 bins gives width 1, and the maximum, lying on an edge, opens one more bin,
  // "5 6".
  const bins_output out = runBins(dir, "--bins 5 distances.dat");
  ASSERT_EQ(out.status, 0) << out.text;
  EXPECT_EQ(out.fields.at("min"), "0");
  EXPECT_EQ(out.fields.at("max"), "5");
  long total = 0;
  for (const auto& bin : out.counts) total += bin.second;
  EXPECT_EQ(total, 4);
  EXPECT_EQ(out.counts.front(), (std::pair<std::string, long>{"0 1", 1}));
  EXPECT_EQ(out.counts.back(), (std::pair<std::string, long>{"5 6", 1}));
}

TEST(DistributionBins, EmptyFileFragmentsAndValuesThatAreNotFinite) {
  test_support::work_dir dir;
  dir.write("sort1.dat", "");
  bins_output out = runBins(dir, "sort1.dat");
  ASSERT_EQ(out.status, 0) << out.text;
  EXPECT_EQ(out.fields.at("records"), "0");
  // With no records there is no range, yet one empty bin from 0 to 1 is still printed.
  EXPECT_EQ(out.counts, (counts{{"0 1", 0}}));

  // The NaN counts in records and in not_finite but goes into no bin. The five trailing bytes are
  // too few for a record: they are reported on standard error and the run still succeeds.
  dir.write("sort2.dat", records({2, std::numeric_limits<long double>::quiet_NaN(), 2}) + "12345");
  out = runBins(dir, "sort2.dat");
  ASSERT_EQ(out.status, 0) << out.text;
  EXPECT_EQ(out.fields.at("records"), "3");
  EXPECT_EQ(out.fields.at("not_finite"), "1");
  EXPECT_EQ(out.counts, (counts{{"2 3", 2}}));
  EXPECT_NE(dir.read("bins_err.txt").find("fragment of 5 bytes"), std::string::npos);
}

TEST(DistributionBins, ReportsOfPairsAndOfGraphs) {
  test_support::work_dir dir;
  dir.write("dist_less_largest.txt", "1, 2 : 0\n3, 14 : 1.5\n2, 3 : 1e-05\n");
  bins_output out = runBins(dir, "--bins 3 dist_less_largest.txt");
  ASSERT_EQ(out.status, 0) << out.text;
  EXPECT_EQ(out.fields.at("format"), "text");
  EXPECT_EQ(out.fields.at("kind"), "pairs");
  // 1.5 / 3 gives width 0.5. Both 0 and 1e-05 fall in the first bin, empty bins are listed too,
  // and 1.5 opens a fourth.
  EXPECT_EQ(out.counts, (counts{{"0 0.5", 2}, {"0.5 1", 0}, {"1 1.5", 0}, {"1.5 2", 1}}));

  // One number before the colon means graphs, two mean pairs. The carriage return and the blank
  // line must not disturb the count of 2.
  dir.write("Energies_Ascending.txt", "7 : 4\r\n3 : 4.8\n\n");
  out = runBins(dir, "Energies_Ascending.txt");
  ASSERT_EQ(out.status, 0) << out.text;
  EXPECT_EQ(out.fields.at("kind"), "graphs");
  EXPECT_EQ(out.fields.at("records"), "2");

  dir.write("broken.txt", "1, 2 : 0\nGraph 3, n = 5\n");
  out = runBins(dir, "broken.txt");
  EXPECT_EQ(out.status, 2);
  EXPECT_NE(dir.read("bins_err.txt").find("\"broken.txt\", line 2: not a report line"), std::string::npos);
}

TEST(DistributionBins, RunFileCountsWhatItsToolWroteLast) {
  test_support::work_dir dir;
  dir.write("sort2.dat", records({1}));
  dir.write("distances.dat", "");
  EXPECT_EQ(runBins(dir, "sort2.dat").fields.at("kind"), "pairs");
  // energy.dat written later, as by a run of laplacian_energy.
  const std::string energies = dir.pathOf("energy.dat");
  dir.write("energy.dat", "");
  // Setting the time a minute ahead makes energy.dat clearly the newer file, even where two quick
  // writes would get equal time stamps.
  const std::string touch = "touch -d '+1 minute' " + quoted(energies);
  ASSERT_EQ(std::system(touch.c_str()), 0);
  EXPECT_EQ(runBins(dir, "sort2.dat").fields.at("kind"), "graphs");
  // The option overrides what the file times suggest.
  EXPECT_EQ(runBins(dir, "--pairs sort2.dat").fields.at("kind"), "pairs");
}

TEST(DistributionBins, CommandLineErrors) {
  test_support::work_dir dir;
  EXPECT_EQ(runBins(dir, "").status, 1);
  // Status 1 is for a bad command line and 2 for a file that fails. x.dat does not exist either,
  // so the 1 shows that the bin count is rejected first.
  EXPECT_EQ(runBins(dir, "--bins 0 x.dat").status, 1);
  EXPECT_EQ(runBins(dir, "missing.dat").status, 2);
  EXPECT_NE(dir.read("bins_err.txt").find("cannot open \"missing.dat\""), std::string::npos);
}

}  // namespace
