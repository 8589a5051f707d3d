// The catalogue pass of the distance tools, run as a user runs it: a
// "graphs.txt" in a fresh directory, then the header echoes, the spectra
// report and "array.dat" compared with what they must hold.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <map>

#include "e2e_support.h"

using namespace e2e;
using test_support::run_result;
using test_support::work_dir;

namespace {

// The tools print this text after the header echoes, so the tests cut the output at its first
// occurrence to get the echoes alone.
const std::string& counting = distance_counting_text;
const std::string& sorting = distance_sorting_text;

// The report entry of one graph, its spectrum taken from its record.
std::string reportEntry(const std::string& header, const matrix& graph_matrix, const spectrum_rec& record) {
  // Using the stored eigenvalues instead of the exact ones keeps rounding error in the last bits
  // from changing the expected text; expectSpectrumNear checks the values themselves.
  return header + "\n\n" + reportRows(graph_matrix) + "\n\n" + spectrumLine(record.eigenvalues) + "\n\n\n";
}

void expectSpectrumNear(const spectrum_rec& record, const std::vector<long double>& expected) {
  // An assertion, not an expectation, because the loop indexes the record by the length of the
  // expected list.
  ASSERT_EQ(record.eigenvalues.size(), expected.size()) << "graph " << record.graph_number;
  for (std::size_t j = 0; j < expected.size(); ++j)
    EXPECT_NEAR(static_cast<double>(record.eigenvalues[j]), static_cast<double>(expected[j]), 1e-9)
        << "graph " << record.graph_number << ", eigenvalue " << j;
}

// Record layout: count, zeros in 8-15, ascending eigenvalues with zero
// padding in their slots, zero slots past the count.
void expectRecordLayout(const spectrum_rec& r, int count) {
  EXPECT_EQ(r.eigenvalue_count, count);
  EXPECT_TRUE(zeros(r.raw, 8, 16)) << "graph " << r.graph_number << ": bytes 8-15";
  for (int j = 0; j < count; ++j) {
    // Slot j starts at byte 16 + 16j and holds a ten-byte value followed by six bytes of padding;
    // for slot 1 the value starts at byte 32 and the padding is bytes 42 to 47.
    EXPECT_TRUE(zeros(r.raw, 16 + 16 * j + 10, 16 + 16 * j + 16)) << "padding of slot " << j;
    if (j > 0) {
      // Equality is allowed because eigenvalues repeat: the cycle of four vertices has 0 twice as
      // an adjacency eigenvalue.
      EXPECT_LE(r.eigenvalues[j - 1], r.eigenvalues[j]) << "graph " << r.graph_number << " slot " << j;
    }
  }
  // For a count of 4 the unused slots start at byte 80. For a count of 32 the range is empty, as
  // no slot is left over.
  EXPECT_TRUE(zeros(r.raw, 16 + 16 * static_cast<std::size_t>(count), spectrum_record_size))
      << "graph " << r.graph_number << ": slots past the count";
}

class catalogue_pass : public ::testing::TestWithParam<tool_info> {};

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so the tool names
// have to keep to these.
std::string toolName(const ::testing::TestParamInfo<tool_info>& info) { return info.param.name; }

const long double golden = 1.6180339887498948482L;
const long double sqrt2 = 1.4142135623730950488L;
const long double sqrt3 = 1.7320508075688772935L;

// Three graphs of order 4 behind a byte-order mark and control bytes, with
// the header forms that fix the graph number.
struct sample_catalogue {
  // The digits before the first comma are joined into the number: "Graph 12 (order 5), 9" gives 12
  // and 5, hence 125, and the 9 is ignored. "x, 3" has no digit before its comma and gives 0, and
  // "007 " gives 7. The three lists run in parallel, one place per graph.
  std::vector<std::string> headers{"Graph 12 (order 5), 9", "x, 3", "007 "};
  std::vector<std::int32_t> numbers{125, 0, 7};
  std::vector<matrix> graphs{pathGraph(4), cycleGraph(4), starGraph(4)};
  std::string text() const {
    return "\xEF\xBB\xBF\x01\x02\t \n\n" + entry(headers[0], graphs[0]) + entry(headers[1], graphs[1]) + "\n\t\r\n" +
           entry(headers[2], graphs[2]);
  }
  // Known spectra: the three graphs are bipartite, so Q and L agree.
  std::vector<std::vector<long double>> spectra(matrix_kind kind) const {
    // Each list is ascending and writes repeated eigenvalues out, because it is compared with the
    // record slot by slot. For the path the adjacency values are about -1.618, -0.618, 0.618 and
    // 1.618.
    if (kind == matrix_kind::as_read)
      return {{-golden, 1 / -golden, 1 / golden, golden}, {-2, 0, 0, 2}, {-sqrt3, 0, 0, sqrt3}};
    return {{0, 2 - sqrt2, 2, 2 + sqrt2}, {0, 2, 2, 4}, {0, 1, 1, 4}};
  }
};

TEST_P(catalogue_pass, WritesEchoReportAndSpectrumRecords) {
  const tool_info& tool = GetParam();
  const sample_catalogue sample;
  work_dir dir;
  dir.write("graphs.txt", sample.text());
  // Choice 7 alone ends the tool, so the output holds the menu exactly once and can be compared
  // whole.
  const run_result result = run(tool.name, dir, "7\n");
  ASSERT_TRUE(result.exitedWith(0)) << result.describe();
  EXPECT_EQ(result.out, "Graph 12 (order 5), 9\nx, 3\n007 \n" + counting + sorting + tool.menu);
  // "x, 3" names no graph number: one warning, and the closing count.
  EXPECT_EQ(result.err, tool.name + ": \"graphs.txt\", line 8: graph \"x, 3\": warning: graph 0: its header has no "
                                    "graph number (no digits before the first comma), so it is graph 0\n" +
                            tool.name + ": \"graphs.txt\": 1 warning about the graphs; they were stored as read\n");

  const std::string array = dir.read("array.dat");
  // The size must be right before the records are indexed, and it also shows that the graph
  // without a number was stored like the others.
  ASSERT_EQ(array.size(), 3 * spectrum_record_size);
  const std::vector<spectrum_rec> records = spectrumRecords(array, spectrum_record_size);
  std::string expected_report;
  for (std::size_t g = 0; g < 3; ++g) {
    EXPECT_EQ(records[g].graph_number, sample.numbers[g]);
    expectRecordLayout(records[g], 4);
    expectSpectrumNear(records[g], sample.spectra(tool.kind)[g]);
    expected_report += reportEntry(sample.headers[g], graphMatrix(sample.graphs[g], tool.kind), records[g]);
  }
  const std::string report = dir.read(tool.spectra_report);
  EXPECT_EQ(report, expected_report);
  // 12 significant digits, whatever formatting the comparison above shares.
  const std::string largest = tool.kind == matrix_kind::as_read ? " 1.61803398875\n" : " 3.41421356237\n";
  // The leading space and the line feed make this match a whole value at the end of a line, not
  // part of a longer one. The first graph's largest eigenvalue is 1.618033988749..., or 2 + sqrt2
  // = 3.414213562373... for the Laplacian kinds.
  EXPECT_NE(report.find(largest), std::string::npos) << report;
  if (tool.kind == matrix_kind::laplacian) {
    // Spelled out by hand so that the check does not depend on reportRows. The path's first vertex
    // has degree 1 and one neighbour, and the absent edges are expected as -0, a negated zero.
    EXPECT_NE(report.find("Graph 12 (order 5), 9\n\n1 -1 -0 -0 \n-1 2 -1 -0 \n"), std::string::npos) << report;
  }
}

TEST_P(catalogue_pass, CrlfCatalogueGivesTheSameFilesAsLf) {
  const tool_info& tool = GetParam();
  const std::string lf = sample_catalogue().text();
  std::string crlf;
  // The sample already has one "\r\n" among its blank lines, which becomes "\r\r\n" here, so a
  // doubled carriage return is covered as well.
  for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  work_dir lf_dir, crlf_dir;
  lf_dir.write("graphs.txt", lf);
  crlf_dir.write("graphs.txt", crlf);
  // Choice 2 runs a query before the tool ends, so that whatever it writes takes part in the
  // comparison.
  const run_result lf_run = run(tool.name, lf_dir, "2\n7\n");
  const run_result crlf_run = run(tool.name, crlf_dir, "2\n7\n");
  ASSERT_TRUE(lf_run.exitedWith(0)) << lf_run.describe();
  ASSERT_TRUE(crlf_run.exitedWith(0)) << crlf_run.describe();
  EXPECT_EQ(crlf_run.out, lf_run.out);
  // With equal name lists, the loop over the files of one directory covers those of the other too.
  EXPECT_EQ(lf_dir.names(), crlf_dir.names());
  // The manifest holds the catalogue's own size and hash, which differ.
  for (const std::string& name : lf_dir.names())
    if (name != "graphs.txt" && name != "run_manifest.txt") {
      EXPECT_EQ(crlf_dir.read(name), lf_dir.read(name)) << name;
    }
}

TEST_P(catalogue_pass, EmptyCatalogueGivesEmptyFilesAndEmptyReports) {
  const tool_info& tool = GetParam();
  for (const std::string& catalogue : {std::string(), std::string(" \n\n\t\r\n  ")}) {
    work_dir dir;
    dir.write("graphs.txt", catalogue);
    // Every query once: 1, 2, 3, 4 (less, larger), 5 (least, largest), 6.
    const run_result result = run(tool.name, dir, "1\n2\n3\n4\n1\n1\n4\n1\n2\n5\n3\n1\n5\n3\n2\n6\n0\n9\n7\n");
    // A catalogue without graphs is no error: the status is 0, unlike the 3 of a catalogue that
    // breaks off inside a graph.
    ASSERT_TRUE(result.exitedWith(0)) << result.describe();
    EXPECT_EQ(result.out.substr(0, counting.size() + sorting.size()), counting + sorting);
    // The nine choices are 1, 2, 3, 4 twice, 5 twice, 6 and 7; the other numbers in the input
    // answer the questions that 4, 5 and 6 ask.
    EXPECT_EQ(occurrences(result.out, tool.menu), 9);  // once before each choice
    for (const std::string& name : {tool.spectra_report, std::string("array.dat"), std::string("distances.dat"),
                                   std::string("sort1.dat"), std::string("sort2.dat")})
      EXPECT_EQ(dir.read(name), "") << name;
    for (const std::string& report : tool.reports) EXPECT_EQ(dir.read(report), "") << report;
  }
}

INSTANTIATE_TEST_SUITE_P(DistanceTools, catalogue_pass, ::testing::ValuesIn(distanceTools()), toolName);

// ------------------------------------------------- a catalogue that ends early

struct cut_case {
  const char* name;
  // Without this GoogleTest would print the case as raw bytes. Being a friend and not a member, it
  // leaves the struct an aggregate, which the brace lists below need.
  friend void PrintTo(const cut_case& c, std::ostream* out) { *out << c.name; }
  // A first row "0 1 1" calls for two more rows, so ending there is a cut, while "0 1" and "1 0"
  // make a whole graph of order 2 even if the last line feed is absent.
  const char* tail;  // after two complete graphs
  bool message;      // "Unexpected end of file" expected
  // The records expected in "array.dat": 2 when the third graph is dropped, 3 when it turns out
  // complete.
  int stored;
};

class cut_catalogue : public ::testing::TestWithParam<cut_case> {};

const std::string two_graphs = entry("Graph 1", completeGraph(3)) + entry("Graph 2", pathGraph(3));

TEST_P(cut_catalogue, KeepsTheGraphsBeforeTheCut) {
  const cut_case& c = GetParam();
  work_dir dir, whole;
  dir.write("graphs.txt", two_graphs + c.tail);
  const run_result result = run("laplacian_distances", dir, "7\n");
  // A catalogue that ends inside a graph was not read whole: status 3.
  ASSERT_TRUE(result.exitedWith(c.message ? 3 : 0)) << result.describe();

  const std::string echoes = c.stored == 2 ? "Graph 1\nGraph 2\n" : "Graph 1\nGraph 2\nGraph 9\n";
  // A header is echoed only for a graph that was stored, so a cut "Graph 9" shows up just as the
  // message, which goes to standard output before the counting text.
  EXPECT_EQ(result.out.substr(0, result.out.find(counting)),
            echoes + (c.message ? "Unexpected end of file\n" : ""));
  EXPECT_EQ(dir.read("array.dat").size(), c.stored * spectrum_record_size);
  if (c.stored == 2) {
    // The same files as from the catalogue without the cut graph.
    whole.write("graphs.txt", two_graphs);
    // The statuses differ, 3 for the cut catalogue and 0 for this one, yet the data files must be
    // the same: a partly read graph may leave no trace in them.
    ASSERT_TRUE(run("laplacian_distances", whole, "7\n").exitedWith(0));
    for (const char* name : {"array.dat", "laplacian_spectra.txt", "distances.dat"})
      EXPECT_EQ(dir.read(name), whole.read(name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, cut_catalogue,
    ::testing::Values(cut_case{"HeaderAsLastLine", "Graph 9\n", true, 2},
                      cut_case{"HeaderWithoutLineFeedAtEnd", "\nGraph 9", true, 2},
                      cut_case{"OneRowWithoutLineFeed", "Graph 9\n5", true, 2},
                      cut_case{"OnlyBlankLinesAfterHeader", "Graph 9\n\n \n\t\n", true, 2},
                      cut_case{"CutAfterFirstRow", "Graph 9\n0 1 1\n", true, 2},
                      cut_case{"CutInsideLaterRow", "Graph 9\n0 1 1\n1 0 1\n1 1", true, 2},
                      cut_case{"LastRowWithoutLineFeedIsComplete", "Graph 9\n0 1\n1 0", false, 3}),
    [](const ::testing::TestParamInfo<cut_case>& info) { return std::string(info.param.name); });

// ---------------------------------------------------- an unreadable number

struct unreadable_case {
  const char* name;
  friend void PrintTo(const unreadable_case& c, std::ostream* out) { *out << c.name; }
  const char* rows;   // the matrix of the graph "Graph 2, bad" (header on line 5)
  // The text runs from where the unreadable number begins to the next blank or line end. In
  // "1,0,1" the leading 1 is read as a number, so what is shown is ",0,1".
  const char* found;  // the text the message shows
};

class unreadable_number : public ::testing::TestWithParam<unreadable_case> {};

TEST_P(unreadable_number, DropsTheGraphEndsThePassAndNamesIt) {
  const unreadable_case& c = GetParam();
  work_dir dir;
  dir.write("graphs.txt", entry("Graph 1", completeGraph(3)) + "Graph 2, bad\n" + c.rows +
                              entry("Graph 3", pathGraph(3)));
  const run_result result = run("adjacency_distances", dir, "7\n");
  ASSERT_TRUE(result.exitedWith(3)) << result.describe();  // the catalogue was not read whole
  // Neither the bad graph nor the sound one after it is echoed, but the tool still goes on to
  // count and sort with the one graph it had stored.
  EXPECT_EQ(result.out, "Graph 1\n" + counting + sorting + distanceTool("adjacency_distances").menu);
  const std::vector<spectrum_rec> records = spectrumRecords(dir.read("array.dat"), spectrum_record_size);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].graph_number, 1);
  EXPECT_EQ(dir.read("graphs_spectra.txt").find("Graph 2"), std::string::npos);
  EXPECT_NE(result.err.find("Graph 2, bad"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("line 5"), std::string::npos) << result.err;
  // The quotes are part of the search because a bare "x" or "-" could turn up elsewhere in the
  // message.
  EXPECT_NE(result.err.find(std::string("\"") + c.found + "\""), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, unreadable_number,
    ::testing::Values(unreadable_case{"LetterInLaterRow", "0 1 1\n1 x 1\n1 1 0\n", "x"},
                      unreadable_case{"BareExponentInFirstRow", "0 1e+ 1\n1 0 1\n1 1 0\n", "1e+"},
                      unreadable_case{"LoneMinusInFirstRow", "0 - 1\n1 0 1\n1 1 0\n", "-"},
                      unreadable_case{"CommaInLaterRow", "0 1 1\n1,0,1\n1 1 0\n", ",0,1"}),
    [](const ::testing::TestParamInfo<unreadable_case>& info) { return std::string(info.param.name); });

// ------------------------------------------- graphs skipped, the pass goes on

// A cheap graph of order 32: one edge.
matrix oneEdge32() {
  matrix m = emptyGraph(32);
  // Both entries are set to keep the matrix symmetric, as an undirected graph needs.
  m[0][1] = m[1][0] = 1;
  return m;
}

// Both limits are tried from either side: order 32 is kept and 33 skipped, number 2147483647 is
// kept and 2147483648 skipped. A kept graph follows a skipped one, which shows that reading
// resumes at the right line.
TEST(CatalogueSkips, OrderAbove32AndGraphNumberBeyondInt32) {
  work_dir dir;
  dir.write("graphs.txt", entry("Graph 1", cycleGraph(32)) + entry("Graph 2, big", emptyGraph(33)) +
                              entry("Graph 3", oneEdge32()) + entry("99999999999, huge", oneEdge32()) +
                              entry("2147483647, top", oneEdge32()) + entry("2147483648", oneEdge32()));
  const run_result result = run("adjacency_distances", dir, "7\n");
  ASSERT_TRUE(result.exitedWith(3)) << result.describe();  // graphs were skipped
  EXPECT_EQ(result.out.substr(0, result.out.find(counting)), "Graph 1\nGraph 3\n2147483647, top\n");

  const std::vector<spectrum_rec> records = spectrumRecords(dir.read("array.dat"), spectrum_record_size);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].graph_number, 1);
  EXPECT_EQ(records[1].graph_number, 3);
  EXPECT_EQ(records[2].graph_number, 2147483647);
  // Order 32 fills every slot; the cycle's spectrum is 2 cos(2 pi k / 32).
  std::vector<long double> cycle;
  // k = 0 gives 2, k = 16 gives -2, and k and 32 - k give the same value, so the list has to be
  // sorted before it can match the ascending record.
  for (int k = 0; k < 32; ++k) cycle.push_back(2 * std::cos(2 * 3.14159265358979323846L * k / 32));
  std::sort(cycle.begin(), cycle.end());
  expectRecordLayout(records[0], 32);
  expectSpectrumNear(records[0], cycle);

  // Counting the line feeds catches a skip reported twice or not at all, which the searches below
  // would not notice.
  const std::string& err = result.err;
  // One line per skipped graph, and the closing line of a run with skips.
  EXPECT_EQ(occurrences(err, "\n"), 4) << err;
  EXPECT_NE(err.find("was read to its end; 3 graphs kept, 3 skipped\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Graph 2, big"), std::string::npos) << err;
  EXPECT_NE(err.find("33"), std::string::npos) << err;
  EXPECT_NE(err.find("99999999999, huge"), std::string::npos) << err;
  EXPECT_NE(err.find("\"2147483648\""), std::string::npos) << err;
}

// ------------------------------------------ files that cannot be used at all

struct program_files {
  friend void PrintTo(const program_files& p, std::ostream* out) { *out << p.program; }
  std::string program;
  std::string catalogue;
  std::string spectra_report;
};

const std::vector<program_files> all_programs = {
    {"slaplacian_distances", "graphs.txt", "slaplacian_spectra.txt"},
    {"laplacian_distances", "graphs.txt", "laplacian_spectra.txt"},
    {"adjacency_distances", "graphs.txt", "graphs_spectra.txt"},
    {"laplacian_energy", "graphs_L.txt", "Spectrum.txt"},
};

class every_program : public ::testing::TestWithParam<program_files> {};

// Neither a missing catalogue nor one that cannot be read (a directory of
// that name) touches the files of an earlier run.
TEST_P(every_program, UnusableCatalogueLeavesEarlierFilesAlone) {
  const program_files& p = GetParam();
  for (const bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "catalogue is a directory" : "no catalogue");
    work_dir dir;
    if (directory) {
      // On Linux a directory can be opened for reading and fails only at the first read, so a
      // program that checks just the opening would get past this case.
      ASSERT_EQ(::mkdir(dir.pathOf(p.catalogue).c_str(), 0755), 0);
    }
    // The list joins the files of several programs, so for any one of them it also holds files it
    // does not write; those must stay as they are too.
    const std::vector<std::string> earlier = {p.spectra_report, "array.dat", "distances.dat", "energy.dat",
                                              "sort1.dat",      "sort2.dat", "all_distances.txt"};
    // An old, fixed modification time reveals a file that was rewritten with the same contents,
    // which comparing the text alone would miss.
    const timeval long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const std::string& name : earlier) {
      dir.write(name, "left by an earlier run: " + name);
      ASSERT_EQ(::utimes(dir.pathOf(name).c_str(), long_ago), 0);
    }
    // Taken after the setup and before the run, so a file newly created by the failing program
    // shows up as a difference.
    const std::vector<std::string> names_before = dir.names();

    const run_result result = run(p.program, dir, "7\n");
    EXPECT_TRUE(result.exitedWith(1)) << result.describe();
    EXPECT_NE(result.err.find("\"" + p.catalogue + "\""), std::string::npos) << result.err;
    // The message has to give the directory as well as the name, so that a user who started the
    // program in the wrong place can tell.
    EXPECT_NE(result.err.find(dir.path()), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(dir.names(), names_before);
    for (const std::string& name : earlier) {
      EXPECT_EQ(dir.read(name), "left by an earlier run: " + name);
      struct stat status;
      ASSERT_EQ(::stat(dir.pathOf(name).c_str(), &status), 0);
      EXPECT_EQ(status.st_mtime, 1000000000) << name << " was touched";
    }
  }
}

TEST_P(every_program, FailedWriteOfArrayOrReportEndsWithTheFileNamed) {
  const program_files& p = GetParam();
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  for (const std::string& full : {std::string("array.dat"), p.spectra_report}) {
    work_dir dir;
    dir.write(p.catalogue, entry("Graph 1", plainLaplacian(completeGraph(3))) +
                               entry("Graph 2", plainLaplacian(pathGraph(3))));
    // Writes to /dev/full fail as on a disk without space, so the link makes just this one output
    // fail while the others are written normally.
    ASSERT_EQ(::symlink("/dev/full", dir.pathOf(full).c_str()), 0);
    const run_result result = run(p.program, dir, "2\n7\n");
    // Any nonzero status will do, but the program must exit by itself; death by a signal does not
    // pass. With so little output, a buffered write may fail only when it is flushed or closed, so
    // that error has to be noticed too.
    EXPECT_TRUE(result.exited && result.exit_status != 0) << full << ": " << result.describe();
    EXPECT_NE(result.err.find("\"" + full + "\""), std::string::npos) << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, every_program, ::testing::ValuesIn(all_programs),
                         [](const ::testing::TestParamInfo<program_files>& info) { return info.param.program; });

}  // namespace
