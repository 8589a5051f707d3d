// A battery of malformed catalogues, each run through a whole program: the
// exit status, what the console shows, what standard error says, and the
// files left.  What was stored before the fault stays; nothing after it is
// made up: the stored graph numbers are exactly the ones listed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "robustness_support.h"

namespace {

using robustness::edgeEntry;
using test_support::run_result;
using test_support::work_dir;

// A case's catalogue: its text, or a function that makes it.  The large
// catalogues are made when their test runs, not when the program starts, so
// listing the tests costs nothing whatever the machine.
class catalogue_text {
 public:
  catalogue_text(std::string text) : text_(std::move(text)) {}
  catalogue_text(const char* text) : text_(text) {}
  catalogue_text(std::string (*make)()) : make_(make) {}
  std::string make() const { return make_ != nullptr ? make_() : text_; }

 private:
  std::string text_;
  std::string (*make_)() = nullptr;
};

struct malformed_case {
  const char* name;
  catalogue_text catalogue;
  std::vector<std::int32_t> stored;     // graph numbers in "array.dat", in order
  bool unexpected_end;                  // "Unexpected end of file" on the console
  std::vector<std::string> diagnostics;  // each must appear on standard error; none: stderr empty
  std::string echoed = "";               // the console's echoes, when not just the stored numbers
  int status = 0;                        // 3: the pass ended early or skipped graphs
};

// A case whose run does everything but ends with status 3, the pass having
// read only part of the catalogue or skipped graphs.
malformed_case incomplete(malformed_case c) {
  c.status = 3;
  return c;
}

std::string zeros(int order) {
  std::string text;
  for (int i = 0; i < order; ++i) {
    for (int j = 0; j < order; ++j) text += j + 1 < order ? "0 " : "0\n";
  }
  return text;
}

// Graph 2 with `text` where its row 2 should start; graphs 1 and 3 around it.
std::string later_row_holding(const std::string& text) {
  return edgeEntry("1") + "2\n0 1\n" + text + " 0\n" + edgeEntry("3");
}
std::string first_row_holding(const std::string& text) {
  return edgeEntry("1") + "2\n0 " + text + "\n1 0\n" + edgeEntry("3");
}

// Graph 2 is unreadable at line 6 (row 2) or 5 (row 1); the message names
// the header's line, the graph and the text found.
malformed_case unreadable(const char* name, const std::string& catalogue, const std::string& text, int line) {
  return incomplete({name, catalogue, {1}, false,
          {"\"graphs.txt\", line 4: graph \"2\"", "\"" + text + "\"", "(line " + std::to_string(line) + ")"}});
}

std::string ten_mib_line_of_zeros() {
  std::string text = edgeEntry("1") + "2\n";
  for (int k = 0; k < (5 << 20); ++k) text += "0 ";
  return text;
}
std::string ten_mib_header() { return edgeEntry("1") + std::string(10 << 20, 'x'); }
std::string ten_mib_number() {
  return edgeEntry("1") + "2\n" + std::string(10 << 20, '0') + " 1\n1 0\n" + edgeEntry("3");
}
std::string ten_mib_number_beyond_the_range() {
  return edgeEntry("1") + "2\n1" + std::string(10 << 20, '0') + " 1\n1 0\n" + edgeEntry("3");
}

std::vector<malformed_case> cases() {
  return {
      {"empty_file", "", {}, false, {}},
      {"only_blank_lines", "\n\n   \n\t\r\n\n", {}, false, {}},
      {"only_nul_and_control_bytes", std::string("\0\0\x01\x1f\n\0", 6), {}, false, {}},
      incomplete({"header_and_no_matrix", edgeEntry("1") + "2, n = 2\n", {1}, true, {}}),
      incomplete({"header_without_line_end_at_the_end", edgeEntry("1") + "2", {1}, true, {}}),
      incomplete({"cut_in_first_row", edgeEntry("1") + "2\n0 1", {1}, true, {}}),
      incomplete({"one_row_matrix_without_line_end", edgeEntry("1") + "2\n5", {1}, true, {}}),
      incomplete({"cut_in_second_row", edgeEntry("1") + "2\n0 1 1\n1 0", {1}, true, {}}),
      incomplete({"cut_in_last_row", edgeEntry("1") + "2\n0 1 1\n1 0 1\n1 1", {1}, true, {}}),
      unreadable("lone_minus", later_row_holding("-"), "-", 6),
      unreadable("lone_point", later_row_holding("."), ".", 6),
      unreadable("bare_exponent", later_row_holding("1e"), "1e", 6),
      unreadable("exponent_without_digits", later_row_holding("1e+"), "1e+", 6),
      unreadable("overflowing_exponent", later_row_holding("1e99999"), "1e99999", 6),
      unreadable("nan", later_row_holding("nan"), "nan", 6),
      unreadable("inf", later_row_holding("inf"), "inf", 6),
      unreadable("word_in_later_row", later_row_holding("one"), "one", 6),
      unreadable("double_minus", later_row_holding("--1"), "--1", 6),
      unreadable("lone_minus_in_first_row", first_row_holding("-"), "-", 5),
      unreadable("lone_point_in_first_row", first_row_holding("."), ".", 5),
      unreadable("bare_exponent_in_first_row", first_row_holding("1e"), "1e", 5),
      unreadable("overflowing_exponent_in_first_row", first_row_holding("1e99999"), "1e99999", 5),
      // In the first row every character that cannot begin a number is a
      // separator, letters included: "0 nan 1" is the row 0 1.
      {"word_in_first_row_is_a_separator", edgeEntry("1") + "2\n0 nan 1\n1 0\n" + edgeEntry("3"), {1, 2, 3}, false, {}},
      {"order_32_is_stored", edgeEntry("1") + "32\n" + zeros(32) + edgeEntry("3"), {1, 32, 3}, false,
       {"mixes graphs of different orders"}},
      incomplete({"order_33_is_skipped", edgeEntry("1") + "33\n" + zeros(33) + edgeEntry("3"), {1, 3}, false,
       {"graph \"33\": order 33 is above 32"}}),
      incomplete({"row_longer_than_the_first", edgeEntry("1") + "2\n0 1\n1 0 1\n" + edgeEntry("3"), {1}, false,
       {"\"graphs.txt\", line 4: graph \"2\"", "\"1\"", "(line 6)"}}),
      // The missing number is taken from the next line, and the text of the
      // next header cannot be read as one.
      incomplete({"row_shorter_than_the_first", edgeEntry("1") + "2\n0 1 1\n1 0\n1 1 0\n" + edgeEntry("3, n = 2"), {1}, false,
       {"\"graphs.txt\", line 4: graph \"2\"", "\", n = 2\""}}),
      {"graph_number_at_the_limit", edgeEntry("1") + edgeEntry("2147483647") + edgeEntry("3"), {1, 2147483647, 3},
       false, {}},
      incomplete({"graph_number_beyond_the_limit", edgeEntry("1") + edgeEntry("99999999999") + edgeEntry("3"), {1, 3}, false,
       {"graph \"99999999999\": graph number beyond 2147483647"}}),
      {"nul_in_header", edgeEntry("1") + edgeEntry(std::string("Graph\0 2", 8)) + edgeEntry("3"), {1, 2, 3}, false,
       {}, "1\n" + std::string("Graph\0 2", 8) + "\n3\n"},
      {"nul_in_first_row", edgeEntry("1") + std::string("2\n0\0 1\n1 0\n", 11) + edgeEntry("3"), {1, 2, 3}, false,
       {}},
      incomplete({"nul_in_later_row", edgeEntry("1") + std::string("2\n0 1\n\0 0\n", 10) + edgeEntry("3"), {1}, false,
       {"graph \"2\"", "\"\\x00\"", "(line 6)"}}),
      incomplete({"ten_mib_line_of_numbers_without_line_end", ten_mib_line_of_zeros, {1}, true, {}}),
      incomplete({"ten_mib_header_without_line_end", ten_mib_header, {1}, true, {}}),
      {"ten_mib_number", ten_mib_number, {1, 2, 3}, false, {}},
      incomplete({"ten_mib_number_beyond_the_range", ten_mib_number_beyond_the_range, {1},
       false, {"graph \"2\"", "cannot read a number from \"1000000000"}}),
      {"crlf_line_ends", "1\r\n0 1\r\n1 0\r\n2\r\n0 1\r\n1 0\r\n", {1, 2}, false, {}},
      incomplete({"cr_alone_as_line_end", "1\r0 1\r1 0\r2\r0 1\r1 0\r", {}, true, {"carriage returns"}}),
      {"byte_order_mark", "\xef\xbb\xbf" + edgeEntry("1"), {1}, false, {}},
  };
}

// GoogleTest names a failing case by this, not by its bytes.
void PrintTo(const malformed_case& c, std::ostream* out) { *out << c.name; }

class malformed_catalogue : public ::testing::TestWithParam<malformed_case> {};

// The header echoes: in most cases each stored graph's header is its number.
std::string echoes_of(const malformed_case& c) {
  std::string text = c.echoed;
  if (text.empty()) {
    for (const std::int32_t number : c.stored) text += std::to_string(number) + "\n";
  }
  if (c.unexpected_end) text += "Unexpected end of file\n";
  return text;
}

// The last words of a run with status 3: how far the catalogue was read and
// how many graphs were kept.  Empty for a complete run.
std::string closing_line(const malformed_case& c, const std::string& tool, const std::string& catalogue) {
  if (c.status == 0) return "";
  return tool + ": the catalogue \"" + catalogue + "\" was ";
}

void expect_diagnostics(const malformed_case& c, const run_result& run) {
  const std::string closing = closing_line(c, "adjacency_distances", "graphs.txt");
  if (c.diagnostics.empty()) {
    // Nothing but the closing line, when there is one.
    if (closing.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err.rfind(closing, 0), 0u) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
  }
  for (const std::string& part : c.diagnostics) EXPECT_NE(run.err.find(part), std::string::npos) << part;
  if (!closing.empty()) {
    const std::size_t at = run.err.rfind(closing);
    ASSERT_NE(at, std::string::npos) << run.err;
    const std::size_t n = c.stored.size();
    EXPECT_NE(run.err.find(std::to_string(n) + (n == 1 ? " graph kept" : " graphs kept"), at), std::string::npos)
        << run.err;
  }
}

TEST_P(malformed_catalogue, distance_tool_keeps_what_came_before_the_fault) {
  const malformed_case& c = GetParam();
  work_dir dir;
  dir.write("graphs.txt", c.catalogue.make());
  const run_result run = test_support::runProgram(test_support::programPath("adjacency_distances"), dir, "7\n");
  ASSERT_TRUE(run.exitedWith(c.status)) << run.describe();

  const std::string console_end = "Counting distances, please wait...\n";
  const std::size_t counting = run.out.find(console_end);
  ASSERT_NE(counting, std::string::npos) << run.describe();
  EXPECT_EQ(run.out.substr(0, counting), echoes_of(c));
  expect_diagnostics(c, run);

  EXPECT_EQ(robustness::storedGraphNumbers(dir.read("array.dat"), 528), c.stored);
  const std::size_t n = c.stored.size();
  EXPECT_EQ(dir.read("distances.dat").size(), 32 * (n * (n - 1) / 2));
  // One report entry per stored graph: two empty lines follow its matrix
  // and two its spectrum.
  const std::string report = dir.read("graphs_spectra.txt");
  std::size_t gaps = 0;
  for (std::size_t at = report.find("\n\n\n"); at != std::string::npos; at = report.find("\n\n\n", at + 3)) ++gaps;
  EXPECT_EQ(gaps, 2 * n);
  EXPECT_TRUE(robustness::temporaryFiles(dir).empty());
}

TEST_P(malformed_catalogue, energy_tool_keeps_what_came_before_the_fault) {
  const malformed_case& c = GetParam();
  work_dir dir;
  dir.write("graphs_L.txt", c.catalogue.make());
  const run_result run = test_support::runProgram(test_support::programPath("laplacian_energy"), dir, "4\n");
  ASSERT_TRUE(run.exitedWith(c.status)) << run.describe();
  const std::size_t counting = run.out.find("Counting L-energies, please wait...\n");
  ASSERT_NE(counting, std::string::npos) << run.describe();
  EXPECT_EQ(run.out.substr(0, counting), echoes_of(c));
  for (std::string part : c.diagnostics) {
    if (part.find("mixes") != std::string::npos) continue;  // a remark of the distance tools only
    const std::size_t name = part.find("\"graphs.txt\"");
    if (name != std::string::npos) part.replace(name, 12, "\"graphs_L.txt\"");
    EXPECT_NE(run.err.find(part), std::string::npos) << part;
  }
  if (c.status != 0) {
    EXPECT_NE(run.err.find(closing_line(c, "laplacian_energy", "graphs_L.txt")), std::string::npos) << run.err;
  }
  EXPECT_EQ(robustness::storedGraphNumbers(dir.read("array.dat"), 544), c.stored);
  EXPECT_EQ(dir.read("energy.dat").size(), 32 * c.stored.size());
}

INSTANTIATE_TEST_SUITE_P(battery, malformed_catalogue, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<malformed_case>& info) { return info.param.name; });

// A catalogue that cannot be opened: status 1, a message naming it, and the
// files of an earlier run left as they were.
TEST(missing_catalogue, touches_no_file) {
  work_dir dir;
  dir.write("array.dat", "earlier run");
  dir.write("sort2.dat", "earlier run");
  const run_result run = test_support::runProgram(test_support::programPath("slaplacian_distances"), dir, "7\n");
  EXPECT_TRUE(run.exitedWith(1)) << run.describe();
  EXPECT_NE(run.err.find("\"graphs.txt\""), std::string::npos) << run.err;
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"array.dat", "sort2.dat"}));
  EXPECT_EQ(dir.read("array.dat"), "earlier run");
}

// A working directory that holds the results of an earlier, larger run and
// the temporary files of an interrupted one: every result is rewritten
// from this run's catalogue, and the leftovers do not leak into it.
TEST(earlier_results, are_replaced_not_mixed_in) {
  const std::string program = test_support::programPath("slaplacian_distances_small_chunk");
  work_dir dir;
  dir.write("graphs.txt", robustness::randomCatalogue(60, 6, 7));
  ASSERT_TRUE(test_support::runProgram(program, dir, "2\n7\n").exitedWith(0));
  const std::string earlier_report = dir.read("slaplacian_distances_ascending.txt");

  // Three graphs: one chunk, so the result is "sort2.dat"; the earlier
  // two-chunk result in "sort1.dat" must not survive.
  dir.write("graphs.txt", robustness::randomCatalogue(3, 6, 8));
  dir.write("sort_chunk_0.tmp", std::string(32000, 'x'));
  const run_result run = test_support::runProgram(program, dir, "2\n7\n");
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  EXPECT_EQ(robustness::storedGraphNumbers(dir.read("array.dat"), 528), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(dir.read("distances.dat").size(), 3u * 32);
  EXPECT_EQ(dir.read("sort2.dat").size(), 3u * 32);
  EXPECT_EQ(dir.read("sort1.dat").size(), 0u);
  const std::string report = dir.read("slaplacian_distances_ascending.txt");
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 3);
  EXPECT_NE(report, earlier_report);

  // Fifty graphs, two chunks: the stale chunk file is overwritten, not read.
  dir.write("graphs.txt", robustness::randomCatalogue(50, 6, 9));
  dir.write("sort_chunk_0.tmp", std::string(32000, 'x'));
  const run_result again = test_support::runProgram(program, dir, "2\n7\n");
  ASSERT_TRUE(again.exitedWith(0)) << again.describe();
  EXPECT_EQ(dir.read("sort1.dat").size(), 1225u * 32);
  EXPECT_FALSE(dir.exists("sort_chunk_0.tmp"));
  const std::string longer = dir.read("slaplacian_distances_ascending.txt");
  EXPECT_EQ(std::count(longer.begin(), longer.end(), '\n'), 1225);
  EXPECT_EQ(longer.find("x"), std::string::npos);
}

}  // namespace

namespace {

// An earlier run's name taken by a directory: each pass that meets it ends
// the run with status 2 and a message naming it, no later pass runs.
TEST(earlier_results, a_directory_in_place_of_an_output_file) {
  for (const std::string name : {"slaplacian_spectra.txt", "array.dat", "distances.dat", "sort1.dat",
                                 "slaplacian_distances_ascending.txt"}) {
    work_dir dir;
    dir.write("graphs.txt", robustness::randomCatalogue(5, 4, 3));
    ASSERT_EQ(::mkdir(dir.pathOf(name).c_str(), 0755), 0);
    const run_result run =
        test_support::runProgram(test_support::programPath("slaplacian_distances"), dir, "2\n7\n");
    EXPECT_TRUE(run.exitedWith(2)) << name << ": " << run.describe();
    EXPECT_EQ(robustness::fileNamedInError(run.err, "slaplacian_distances"), name) << run.err;
    EXPECT_TRUE(robustness::temporaryFiles(dir).empty());
  }
}

}  // namespace
