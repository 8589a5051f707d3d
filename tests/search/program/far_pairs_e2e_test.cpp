// above, farthest and between through the program against the distance
// tools' menu queries "larger than" (4, mode 2), "k largest" (5, mode 2)
// and the interval (6) on every graph of 5 and 6 vertices, the values taken
// from the distances printed (so ties and values within the tolerance of
// a distance are met); and what the program says to a command line it
// cannot take.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "search_fixture.h"

namespace {

using search_test::run_result;
using search_test::scratch;
using search_test::sorted_lines;

const std::string search = SEARCH_PROGRAM;

struct tool {
  const char* matrix;
  const char* program;
  const char* larger;    // query 4's report
  const char* largest;   // query 5's
  const char* interval;  // query 6's
};

const tool tools[] = {
    {"Q", SLAPLACIAN_TOOL, "slaplacian_result.txt", "slaplacian_result.txt", "slaplacian_result.txt"},
    {"L", LAPLACIAN_TOOL, "laplacian_result.txt", "laplacian_result.txt", "laplacian_result.txt"},
    {"A", ADJACENCY_TOOL, "dist_less_largest.txt", "k_distances.txt", "distances_in_interval.txt"},
};

std::string tool_report(const scratch& dir, const tool& t, const std::string& answers, const char* report) {
  const run_result r = dir.run(std::string("'") + t.program + "'", answers);
  EXPECT_EQ(r.status, 0) << r.err;
  return dir.read(report);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string distance_text(const std::string& line) { return line.substr(line.rfind(" : ") + 3); }

std::string mine(const scratch& dir, const tool& t, const std::string& words) {
  const run_result r = dir.run("'" + search + "' " + words + " graphs.g6 --matrix " + t.matrix);
  EXPECT_EQ(r.status, 0) << words << "\n" << r.err;
  const run_result counted = dir.run("'" + search + "' " + words + " --count graphs.g6 --matrix " + t.matrix);
  EXPECT_EQ(counted.out, std::to_string(lines_of(r.out).size()) + "\n") << words;
  return r.out;
}

class AgainstTheToolsQueries : public ::testing::TestWithParam<int> {};

TEST_P(AgainstTheToolsQueries, AboveFarthestAndBetweenMatchThem) {
  std::string graph6;
  for (const std::string& g : search_test::all_graphs(GetParam())) graph6 += g + "\n";
  scratch dir;
  dir.write("graphs.txt", search_test::catalogue_of(search_test::all_graphs(GetParam())));
  dir.write("graphs.g6", graph6);
  for (const tool& t : tools) {
    // Values at printed distances: the 1st, 10th, 60th and 300th largest.
    const std::vector<std::string> far = lines_of(mine(dir, t, "farthest 300"));
    ASSERT_GE(far.size(), 300U);
    std::vector<std::string> values;
    for (const std::size_t k : {1, 10, 60, 300}) values.push_back(distance_text(far[far.size() - k]));
    for (const std::string& d : values) {
      EXPECT_EQ(sorted_lines(mine(dir, t, "above " + d)),
                sorted_lines(tool_report(dir, t, "4\n" + d + "\n2\n7\n", t.larger)))
          << t.matrix << " above " << d;
    }
    for (const char* k : {"1", "10", "300"}) {
      // The tool lists k of the ties at the k-th; farthest lists them all.
      const std::vector<std::string> theirs =
          sorted_lines(tool_report(dir, t, std::string("5\n") + k + "\n2\n7\n", t.largest));
      const std::vector<std::string> ours = lines_of(mine(dir, t, std::string("farthest ") + k));
      const std::string kth = distance_text(ours[ours.size() - std::stoul(k)]);
      std::vector<std::string> extra;
      std::vector<std::string> sorted_ours = ours;
      std::sort(sorted_ours.begin(), sorted_ours.end());
      std::set_difference(sorted_ours.begin(), sorted_ours.end(), theirs.begin(), theirs.end(),
                          std::back_inserter(extra));
      EXPECT_EQ(ours.size() - extra.size(), theirs.size()) << t.matrix << " farthest " << k;
      for (const std::string& line : extra) EXPECT_EQ(distance_text(line), kth) << t.matrix << " farthest " << k;
    }
    for (std::size_t a = 1; a < values.size(); ++a) {
      const std::string& low = values[a];
      const std::string& high = values[a - 1];
      EXPECT_EQ(sorted_lines(mine(dir, t, "between " + low + " " + high)),
                sorted_lines(tool_report(dir, t, "6\n" + low + "\n" + high + "\n7\n", t.interval)))
          << t.matrix << " between " << low << " " << high;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllGraphs, AgainstTheToolsQueries, ::testing::Values(5, 6));

struct refused {
  std::string arguments;
  std::string err;  // the line's text after "spectral_search: "
};

// One line naming what is wrong, status 1, nothing on standard output.
TEST(FarPairs, RefuseWhatTheyCannotTake) {
  scratch dir;
  dir.write("two.g6", "Dhc\nD~{\n");
  const std::vector<refused> cases = {
      {"between 3 2 two.g6", "between takes A <= B, not 3 > 2"},
      {"between 1 two.g6", "between takes a number, not \"two.g6\""},
      {"between 1", "between needs two distances A B"},
      {"farthest 0 two.g6", "farthest takes a positive whole number, not \"0\""},
      {"farthest 2.5 two.g6", "farthest takes a positive whole number, not \"2.5\""},
      {"farthest -3 two.g6", "farthest takes a positive whole number, not \"-3\""},
      {"above x two.g6", "above takes a number, not \"x\""},
      {"above inf two.g6", "above takes a number, not \"inf\""},
      {"above", "above needs a distance"},
      {"nearest 3 two.g6 --count", "--count belongs to below, above, farthest and between"},
  };
  for (const refused& c : cases) {
    const run_result r = dir.run("'" + search + "' " + c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.arguments;
    EXPECT_EQ(lines_of(r.err).at(0), "spectral_search: " + c.err) << c.arguments;
  }
}

}  // namespace
