// The menu of the distance tools, driven on standard input as a user types:
// the menu and prompt texts, the report each option writes, the bounds of
// the value, k and interval queries, and what the menu does with input it
// cannot use.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "e2e_support.h"

using namespace e2e;
using test_support::run_result;
using test_support::work_dir;

namespace {

const std::string& counting = distance_counting_text;
const std::string& sorting = distance_sorting_text;
// The cast keeps the value of the double 1e-11, which differs in its last bits from the literal
// 1e-11L where long double is wider.
const long double tolerance = static_cast<long double>(1e-11);

// The prompts are compared byte for byte, including the space that some of them have before the
// newline.
const char* const value_prompt = "Enter value:\n";
const char* const less_larger_prompt = "Distances less/larger than selected value? (1 for less, 2 for larger) \n";
const char* const k_prompt = "Enter k:\n";
const char* const k_mode_prompt = "k least/the largest distances? (1 for least, 2 for the largest)\n";
const char* const left_prompt = "Enter lefthand side of interval \n";
const char* const right_prompt = "Enter righthand side of interval \n";

// Sorted at run time, because the name of the spectra report differs from tool to tool and so does
// its place in the list.
std::vector<std::string> passOutputs(const tool_info& tool) {
  // run_manifest.txt: what --reuse checks, written when the passes end.
  std::vector<std::string> names = {"array.dat", "distances.dat", "graphs.txt", tool.spectra_report, "sort1.dat",
                                    "sort2.dat", "run_manifest.txt"};
  std::sort(names.begin(), names.end());
  return names;
}

// Works on its own copy and sorts again, so the result can be compared directly with dir.names().
std::vector<std::string> with(std::vector<std::string> names, const std::string& name) {
  names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

// P4, C4, the star and K4 on 4 vertices, numbered 1 to 4.
const std::string four_graphs =
    entry("1", pathGraph(4)) + entry("2", cycleGraph(4)) + entry("3", starGraph(4)) + entry("4", completeGraph(4));
// The headers of the four graphs, echoed one per line as the catalogue is read.
const std::string four_echoes = "1\n2\n3\n4\n";

// Keeps the order of the input, so a selection from the sorted run is still ascending, as the
// reports list it. The predicate sees the distance alone, not the graph numbers.
template <typename Keep>
std::vector<result_rec> select(const std::vector<result_rec>& records, Keep keep) {
  std::vector<result_rec> kept;
  for (const result_rec& r : records)
    if (keep(r.key)) kept.push_back(r);
  return kept;
}

// Takes a copy, so the caller's sorted records stay as they are for later comparisons.
std::vector<result_rec> reversed(std::vector<result_rec> records) {
  std::reverse(records.begin(), records.end());
  return records;
}

std::string lines(const std::vector<result_rec>& records) { return reportOf(records, distanceLine); }

// ------------------------------------------- menu texts and report names

struct option_case {
  // From 1 to 6; the matching report is tool.reports[option - 1].
  int option;
  std::string answers;  // after the choice
  std::string prompts;  // shown between the menus
};

// Holds no state of its own: each test makes a fresh work_dir, and the parameter supplies the
// tool's name, menu and report names.
class menu_options : public ::testing::TestWithParam<tool_info> {};

TEST_P(menu_options, EachOptionPromptsAndWritesItsReport) {
  const tool_info& tool = GetParam();
  const std::vector<option_case> cases = {
      {1, "", ""},
      {2, "", ""},
      {3, "", ""},
      {4, "2.5\n2\n", std::string(value_prompt) + less_larger_prompt},
      {5, "2\n1\n", std::string(k_prompt) + k_mode_prompt},
      {6, "1\n5\n", std::string(left_prompt) + right_prompt},
  };
  for (const option_case& c : cases) {
    SCOPED_TRACE("option " + std::to_string(c.option));
    work_dir dir;
    dir.write("graphs.txt", four_graphs);
    // For option 4 the input is "4\n2.5\n2\n7\n": the choice, its two answers, then 7 to leave.
    const run_result result = run(tool.name, dir, std::to_string(c.option) + "\n" + c.answers + "7\n");
    ASSERT_TRUE(result.exitedWith(0)) << result.describe();
    // What is typed does not show up in the captured output, so the prompts follow one another
    // directly between the two menus.
    EXPECT_EQ(result.out, four_echoes + counting + sorting + tool.menu + c.prompts + tool.menu);
    EXPECT_EQ(result.err, "");
    const std::string& report = tool.reports[c.option - 1];
    // One new file beyond those of the passes: the report of this option.
    EXPECT_EQ(dir.names(), with(passOutputs(tool), report));

    const std::vector<result_rec> computed = resultRecords(dir.read("distances.dat"));
    const std::vector<result_rec> sorted = resultRecords(dir.read("sort2.dat"));
    // Four graphs give 4 * 3 / 2 = 6 pairs. The check is fatal because option 5 below reads
    // sorted[0] and sorted[1].
    ASSERT_EQ(computed.size(), 6u);
    std::string expected;
    // The expected text is rebuilt from the binary records, so each report is checked against the
    // distances the same run stored. Option 1 keeps the order of computation; the others start
    // from the sorted run.
    switch (c.option) {
      case 1: expected = lines(computed); break;
      case 2: expected = lines(sorted); break;
      case 3: expected = lines(reversed(sorted)); break;
      case 4: expected = lines(select(sorted, [](long double d) { return d > 2.5L + tolerance; })); break;
      // The answers were k = 2 and mode 1, the two least distances.
      case 5: expected = lines({sorted[0], sorted[1]}); break;
      case 6:
        // Both ends are open and drawn inward by the tolerance, so a distance of 1 or 5 would not
        // be listed.
        expected = lines(select(sorted, [](long double d) { return d > 1 + tolerance && d < 5 - tolerance; }));
        break;
    }
    EXPECT_EQ(dir.read(report), expected);
    // P4 against C4 is at distance exactly 2 in every spectrum.
    if (c.option == 1) {
      EXPECT_EQ(expected.substr(0, 9), "1, 2 : 2\n");
    }
  }
}

TEST_P(menu_options, ChoicesOutsideTheMenuShowItAgainAndWriteNothing) {
  const tool_info& tool = GetParam();
  work_dir dir;
  dir.write("graphs.txt", four_graphs);
  // 8, 0 and -1 each bring the menu back, and 7 leaves: four menus in all.
  const run_result result = run(tool.name, dir, "8\n0\n-1\n7\n");
  ASSERT_TRUE(result.exitedWith(0)) << result.describe();
  EXPECT_EQ(result.out, four_echoes + counting + sorting + repeated(tool.menu, 4));
  EXPECT_EQ(dir.names(), passOutputs(tool));
}

// The tool name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(DistanceTools, menu_options, ::testing::ValuesIn(distanceTools()),
                         [](const ::testing::TestParamInfo<tool_info>& info) { return info.param.name; });

TEST(MenuReports, QueriesSharingAReportReplaceIt) {
  const tool_info& tool = distanceTool("slaplacian_distances");
  work_dir dir;
  dir.write("graphs.txt", four_graphs);
  // The first query asks for distances larger than -1, which is all six; the second asks for the
  // single least one. If the second were appended to the first, the report would hold seven lines,
  // not one.
  ASSERT_TRUE(run(tool.name, dir, "4\n-1\n2\n5\n1\n1\n7\n").exitedWith(0));
  const std::vector<result_rec> sorted = resultRecords(dir.read("sort2.dat"));
  EXPECT_EQ(dir.read("slaplacian_result.txt"), lines({sorted[0]}));
}

// Order-1 graphs have their one element as eigenvalue: distances with
// exponents both ways, a fraction and the 12-digit cut.
TEST(MenuReports, LinesInTheReportNumberFormat) {
  const tool_info& tool = distanceTool("adjacency_distances");
  work_dir dir;
  // Header and matrix alternate, each matrix being one number. The distance is the difference of
  // the two numbers: graphs 3 and 4 give 2.5 - 0.00001 = 2.49999. Graph 2 is so large that its
  // three distances print alike once cut to 12 digits.
  dir.write("graphs.txt", "1\n0\n2\n1234567890123\n3\n0.00001\n4\n2.5\n");
  ASSERT_TRUE(run(tool.name, dir, "1\n7\n").exitedWith(0));
  EXPECT_EQ(dir.read(tool.reports[0]),
            "1, 2 : 1.23456789012e+12\n"
            "1, 3 : 1e-05\n"
            "1, 4 : 2.5\n"
            "2, 3 : 1.23456789012e+12\n"
            "2, 4 : 1.23456789012e+12\n"
            "3, 4 : 2.49999\n");
}

// ------------------------------------------------ bounds of the queries

// All 64 labelled graphs on 4 vertices: 2,016 distances with many ties and
// exact zeros (isomorphic graphs), sorted in three chunks by the
// small-chunk build.  One program run serves every query of the suite, as a
// user would ask one question after the other.
class query_bounds : public ::testing::Test {
 protected:
  // Runs once for the suite. The tests share the session and the records read here, and they
  // change neither the catalogue nor the run files, so they can run in any order.
  static void SetUpTestSuite() {
    std::string catalogue;
    // Four vertices have six possible edges, and the six bits of the counter switch them on or
    // off, which gives 64 graphs.
    for (unsigned bits = 0; bits < 64; ++bits)
      catalogue += entry("Graph " + std::to_string(bits + 1), graphOnFourVertices(bits));
    dir_ = new work_dir;
    dir_->write("graphs.txt", catalogue);
    session_ = new test_support::program_session(test_support::programPath(program), *dir_);
    // The menu appears after the passes have ended, so waiting for it ensures that the files read
    // next are complete.
    ASSERT_TRUE(session_->waitForOutput(adjacency().menu)) << session_->out();
    // The 2,016 records make three chunks of at most 1,000, and the run of three chunks ends in
    // sort2.dat.
    sorted_ = new std::vector<result_rec>(resultRecords(dir_->read("sort2.dat")));
    computed_ = new std::vector<result_rec>(resultRecords(dir_->read("distances.dat")));
  }
  // Ends the program before its directory is deleted. The check on standard error covers every
  // query of the suite at once: none of them may have caused a message.
  static void TearDownTestSuite() {
    session_->send("7\n");
    const run_result result = session_->finish();
    EXPECT_TRUE(result.exitedWith(0)) << result.describe();
    EXPECT_EQ(result.err, "");
    delete session_;
    delete dir_;
    delete sorted_;
    delete computed_;
  }

  // Asks one query and returns its report once the menu is back.
  static std::string query(const std::string& input, int option) {
    // Output already seen is skipped, otherwise the wait would be satisfied at once by an earlier
    // menu and the report could be read too soon.
    const std::size_t shown = session_->out().size();
    session_->send(input);
    EXPECT_TRUE(session_->waitForOutput(adjacency().menu, shown)) << session_->out().substr(shown);
    // The option number just selects the report to read, so it must agree with the choice at the
    // start of input.
    return dir_->read(adjacency().reports[option - 1]);
  }

  static const tool_info& adjacency() { return distanceTool("adjacency_distances"); }
  static const std::vector<result_rec>& sorted() { return *sorted_; }
  static long double key(std::size_t k) { return (*sorted_)[k].key; }
  // A distance that occurs, with the neighbouring distinct distances far
  // from it, so that the tolerance alone decides its fate.
  static long double isolatedDistance(std::size_t near) {
    // Steps back to the first of the equal keys. With keys 0, 2, 2, 2, 3 and near = 3, k stops at
    // 1, end below reaches 4, and the result is 2.
    std::size_t k = near;
    while (k > 0 && key(k - 1) == key(k)) --k;
    EXPECT_GT(k, 0u);
    // A gap of 1e-9 is a hundred times the tolerance, so moving a bound by 2e-11 can change the
    // fate of this distance and of no neighbour.
    EXPECT_GT(key(k) - key(k - 1), 1e-9L);
    std::size_t end = k;
    while (end < sorted_->size() && key(end) == key(k)) ++end;
    EXPECT_LT(end, sorted_->size());
    EXPECT_GT(key(end) - key(k), 1e-9L);
    return key(k);
  }
  // Exact equality is intended: the count covers the records whose key has the very value returned
  // by isolatedDistance.
  static std::size_t count(long double d) {
    return static_cast<std::size_t>(std::count_if(sorted_->begin(), sorted_->end(),
                                                  [d](const result_rec& r) { return r.key == d; }));
  }

  static constexpr const char* program = "adjacency_distances_small_chunk";
  // Plain pointers owned by the two suite functions: set in SetUpTestSuite, deleted in
  // TearDownTestSuite, and shared by all tests between.
  static work_dir* dir_;
  static test_support::program_session* session_;
  static std::vector<result_rec>* sorted_;
  static std::vector<result_rec>* computed_;
};

work_dir* query_bounds::dir_ = nullptr;
test_support::program_session* query_bounds::session_ = nullptr;
std::vector<result_rec>* query_bounds::sorted_ = nullptr;
std::vector<result_rec>* query_bounds::computed_ = nullptr;

// The expected bounds are computed from the text that is sent, not from the value before printing,
// so digits lost in the conversion cannot set test and tool apart.
long double parsed(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

TEST_F(query_bounds, AllDistancesInEveryOrder) {
  // 64 * 63 / 2 pairs of graphs.
  ASSERT_EQ(sorted().size(), 2016u);
  EXPECT_EQ(query("1\n", 1), lines(*computed_));
  EXPECT_EQ(query("2\n", 2), lines(sorted()));
  EXPECT_EQ(query("3\n", 3), lines(reversed(sorted())));
}

TEST_F(query_bounds, LessAndLargerLeaveOutValuesWithinTheTolerance) {
  const long double d = isolatedDistance(sorted().size() / 2);
  // A distance that occurs several times shows that its ties are listed or left out together.
  ASSERT_GT(count(d), 1u);
  ASSERT_EQ(key(0), 0.0L);
  // The two flags are set by hand and checked against the expected lists too, so a mistake in the
  // selection below cannot pass unnoticed.
  struct bound_case {
    const char* name;
    long double value;
    bool d_is_less;    // d listed among the less
    bool d_is_larger;  // d listed among the larger
  };
  // 5e-12 is half the tolerance: for d + 5e-12 the limit is d - 5e-12, and d is not below it. With
  // 2e-11 the limit becomes d + 1e-11, so d counts as less. The other side mirrors this.
  const std::vector<bound_case> cases = {
      {"equal", d, false, false},
      {"just above", d + 5e-12L, false, false},
      {"just below", d - 5e-12L, false, false},
      {"above beyond the tolerance", d + 2e-11L, true, false},
      {"below beyond the tolerance", d - 2e-11L, false, true},
      {"zero", 0.0L, false, true},
      {"below every distance", -1.0L, false, true},
      {"the largest", key(sorted().size() - 1), true, false},
      {"above every distance", key(sorted().size() - 1) + 1, true, false},
  };
  for (const bound_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = exact(c.value);
    const long double v = parsed(text);
    const std::vector<result_rec> less = select(sorted(), [v](long double x) { return x < v - tolerance; });
    const std::vector<result_rec> larger = select(sorted(), [v](long double x) { return x > v + tolerance; });
    EXPECT_EQ(query("4\n" + text + "\n1\n", 4), lines(less));
    EXPECT_EQ(query("4\n" + text + "\n2\n", 4), lines(larger));
    EXPECT_EQ(query("4\n" + text + "\n7\n", 4), lines(less)) << "a mode other than 2 asks for less";
    // Tests the expected list itself: d must be in it exactly when the case says so.
    const bool d_less = std::any_of(less.begin(), less.end(), [d](const result_rec& r) { return r.key == d; });
    const bool d_larger =
        std::any_of(larger.begin(), larger.end(), [d](const result_rec& r) { return r.key == d; });
    EXPECT_EQ(d_less, c.d_is_less);
    EXPECT_EQ(d_larger, c.d_is_larger);
  }
  // Every distance exceeds -1 + tolerance; none is below 0 - tolerance.
  EXPECT_EQ(query("4\n-1\n2\n", 4), lines(sorted()));
  EXPECT_EQ(query("4\n0\n1\n", 4), "");
}

TEST_F(query_bounds, KLeastAndLargest) {
  const std::size_t n = sorted().size();
  // Needs k no greater than the number of records; k = 0 gives an empty list.
  const auto first = [&](std::size_t k) { return std::vector<result_rec>(sorted().begin(), sorted().begin() + k); };
  // The k largest stay in ascending order, because the report lists them as they stand at the end
  // of the sorted run.
  const auto last = [&](std::size_t k) { return std::vector<result_rec>(sorted().end() - k, sorted().end()); };
  struct k_case {
    // Kept as text because it is sent as typed, and 99999999999 would not fit a 32-bit integer.
    std::string k;
    std::string mode;
    std::vector<result_rec> expected;
  };
  // Zero and negative k give an empty report, and a k beyond the 2,016 records gives all of them,
  // not an error.
  const std::vector<k_case> cases = {
      {"0", "1", {}},
      {"0", "2", {}},
      {"-3", "1", {}},
      {"-3", "2", {}},
      {"1", "1", first(1)},
      {"1", "2", last(1)},
      {"5", "2", last(5)},
      {"5", "9", last(5)},  // a mode other than 1 asks for the largest
      {std::to_string(n), "1", sorted()},
      {std::to_string(n), "2", sorted()},
      {std::to_string(n + 10), "1", sorted()},
      {std::to_string(n + 10), "2", sorted()},
      {"99999999999", "2", sorted()},
  };
  for (const k_case& c : cases) {
    SCOPED_TRACE("k " + c.k + ", mode " + c.mode);
    EXPECT_EQ(query("5\n" + c.k + "\n" + c.mode + "\n", 5), lines(c.expected));
  }
}

TEST_F(query_bounds, IntervalIsOpenByTheTolerance) {
  const std::size_t n = sorted().size();
  // Taken around the first and third quarter of the sorted run, so there are distances inside the
  // interval as well as on both sides.
  const long double low = isolatedDistance(n / 4);
  const long double high = isolatedDistance(3 * n / 4);
  const long double top = key(n - 1);
  struct interval_case {
    const char* name;
    long double left, right;
  };
  // With the left end at low - 5e-12 the limit is low + 5e-12 and low stays out; at low - 2e-11 it
  // is low - 1e-11 and low comes in. An empty or reversed interval gives an empty report, not a
  // message.
  const std::vector<interval_case> cases = {
      {"two distances that occur", low, high},
      {"ends within the tolerance", low - 5e-12L, high + 5e-12L},
      {"ends beyond the tolerance", low - 2e-11L, high + 2e-11L},
      {"empty: left equals right", low, low},
      {"empty: left above right", high, low},
      {"from zero", 0.0L, high},
      {"everything", -1.0L, top + 1},
      {"up to the largest", low, top},
  };
  for (const interval_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string left = exact(c.left), right = exact(c.right);
    const long double l = parsed(left), r = parsed(right);
    const std::vector<result_rec> inside =
        select(sorted(), [l, r](long double x) { return x > l + tolerance && x < r - tolerance; });
    EXPECT_EQ(query("6\n" + left + "\n" + right + "\n", 6), lines(inside));
  }
  // The ends that occur are outside; beyond the tolerance they are inside.
  const std::string both = query("6\n" + exact(low) + "\n" + exact(high) + "\n", 6);
  // The separator in front and the newline behind make the search match a whole printed distance
  // and not part of a longer one.
  EXPECT_EQ(both.find(" : " + general12(low) + "\n"), std::string::npos);
  EXPECT_EQ(both.find(" : " + general12(high) + "\n"), std::string::npos);
  const std::string wider = query("6\n" + exact(low - 2e-11L) + "\n" + exact(high + 2e-11L) + "\n", 6);
  // All the ties must appear, not just one of them.
  EXPECT_EQ(occurrences(wider, " : " + general12(low) + "\n"), static_cast<int>(count(low)));
  EXPECT_EQ(occurrences(wider, " : " + general12(high) + "\n"), static_cast<int>(count(high)));
  EXPECT_EQ(query("6\n-1\n" + exact(top + 1) + "\n", 6), lines(sorted()));
}

// ------------------------------------------------ input the menu cannot use

const tool_info& adjacency() { return distanceTool("adjacency_distances"); }

TEST(MenuInput, EndOfInputAnywhereEndsWithStatusZero) {
  struct end_case {
    std::string input;
    std::string report;  // written before the input ended, if any
  };
  // "6\n1" and "2" lack the final newline, yet their last number still counts: the 2 writes its
  // report, while the 6 is left waiting for the right end. A query cut short at a prompt writes no
  // file.
  const std::vector<end_case> cases = {
      {"", ""},         {"4\n", ""},    {"4\n1.5\n", ""}, {"5\n", ""},
      {"5\n3\n", ""},   {"6\n", ""},    {"6\n1\n", ""},   {"6\n1", ""},
      {"  \n\n", ""},   {"2", adjacency().reports[1]},
  };
  for (const end_case& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    work_dir dir;
    dir.write("graphs.txt", four_graphs);
    const run_result result = run(adjacency().name, dir, c.input);
    EXPECT_TRUE(result.exitedWith(0)) << result.describe();
    EXPECT_EQ(dir.names(), c.report.empty() ? passOutputs(adjacency()) : with(passOutputs(adjacency()), c.report));
  }
  // Standard input that is empty from the start, or not open at all, ends the run after one menu
  // with status zero.
  for (const test_support::input_kind kind : {test_support::input_kind::dev_null, test_support::input_kind::closed}) {
    work_dir dir;
    dir.write("graphs.txt", four_graphs);
    const run_result result =
        test_support::runProgram(test_support::programPath(adjacency().name), dir, "", kind);
    EXPECT_TRUE(result.exitedWith(0)) << result.describe();
    EXPECT_EQ(result.out, four_echoes + counting + sorting + adjacency().menu);
  }
}

TEST(MenuInput, TextAtTheMenuIsDiscardedWithItsLine) {
  work_dir dir;
  dir.write("graphs.txt", four_graphs);
  // "3" shares the line of the text and goes with it; "2" is a choice.
  const run_result result = run(adjacency().name, dir, "abc\nx y 3\n2\n7\n");
  ASSERT_TRUE(result.exitedWith(0)) << result.describe();
  // One menu at the start, one after each of the two text lines, and one after choice 2; then 7
  // leaves.
  EXPECT_EQ(result.out, four_echoes + counting + sorting + repeated(adjacency().menu, 4));
  // If the 3 had been taken as a choice, the descending report would be here too.
  EXPECT_EQ(dir.names(), with(passOutputs(adjacency()), adjacency().reports[1]));
}

TEST(MenuInput, TextAtAPromptAbandonsTheQuery) {
  struct prompt_case {
    std::string input;
    int option;
    std::string prompts;
  };
  // In "abc 2" and "q 5" the number after the text must go with its line. Left in the input, it
  // would be taken as a menu choice and bring an extra menu.
  const std::vector<prompt_case> cases = {
      {"4\nabc\n", 4, value_prompt},
      {"4\n1.5\nabc 2\n", 4, std::string(value_prompt) + less_larger_prompt},
      {"5\nxyz\n", 5, k_prompt},
      {"5\n3\nxyz\n", 5, std::string(k_prompt) + k_mode_prompt},
      {"6\nq\n", 6, left_prompt},
      {"6\n1\nq 5\n", 6, std::string(left_prompt) + right_prompt},
  };
  for (const prompt_case& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    work_dir dir;
    dir.write("graphs.txt", four_graphs);
    // After the abandoned query, 2 shows that the menu reads on at the start of the next line, and
    // 7 leaves.
    const run_result result = run(adjacency().name, dir, c.input + "2\n7\n");
    ASSERT_TRUE(result.exitedWith(0)) << result.describe();
    const std::string& menu = adjacency().menu;
    // Three menus: at the start, after the abandoned query, and after choice 2.
    EXPECT_EQ(result.out, four_echoes + counting + sorting + menu + c.prompts + menu + menu);
    // One newline means a single line of message.
    EXPECT_EQ(occurrences(result.err, "\n"), 1) << result.err;
    // rfind with position 0 can match at the very start only, so this asks whether the message
    // begins with the tool's name.
    EXPECT_EQ(result.err.rfind(adjacency().name, 0), 0u) << result.err;
    // No report for the abandoned query; the next choice works.
    EXPECT_EQ(dir.names(), with(passOutputs(adjacency()), adjacency().reports[1]));
  }
}

TEST(MenuInput, AllDistancesWithDistancesDatGoneSaysSoAndGoesOn) {
  for (const tool_info& tool : distanceTools()) {
    SCOPED_TRACE(tool.name);
    work_dir dir;
    dir.write("graphs.txt", four_graphs);
    test_support::program_session session(test_support::programPath(tool.name), dir);
    ASSERT_TRUE(session.waitForOutput(tool.menu)) << session.out();
    // Removed while the program waits at its menu, after the passes and before option 1 needs the
    // file.
    ASSERT_EQ(::unlink(dir.pathOf("distances.dat").c_str()), 0);
    const std::size_t shown = session.out().size();
    session.send("1\n");
    ASSERT_TRUE(session.waitForOutput(tool.menu, shown)) << session.out();
    // Option 2 reads the sorted run and does not need distances.dat, so the session must still be
    // usable.
    session.send("2\n7\n");
    const run_result result = session.finish();
    EXPECT_TRUE(result.exitedWith(0)) << result.describe();
    EXPECT_NE(result.err.find("\"distances.dat\""), std::string::npos) << result.err;
    // At the start, after the failed option 1 and after option 2.
    EXPECT_EQ(occurrences(result.out, tool.menu), 3);
    std::vector<std::string> expected = with(passOutputs(tool), tool.reports[1]);
    // passOutputs lists distances.dat, so the search finds it; erasing at end() would be
    // undefined.
    expected.erase(std::find(expected.begin(), expected.end(), "distances.dat"));
    EXPECT_EQ(dir.names(), expected) << "no report for option 1";
  }
}

}  // namespace
