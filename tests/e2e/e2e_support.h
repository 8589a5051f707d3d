// What the end-to-end tests share: the table of the four programs, graph
// catalogues built from edge lists, the binary records read back with their
// offsets written out here (independently of the programs' own header), and
// the checks on a sorted run.
#ifndef TESTS_E2E_E2E_SUPPORT_H
#define TESTS_E2E_E2E_SUPPORT_H

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "program_runner.h"

namespace e2e {

// What the distance tools print as their counting and sorting passes start.
inline const std::string distance_counting_text = "Counting distances, please wait...\n";
inline const std::string distance_sorting_text = "Sorting distances, please wait...\n";

// ------------------------------------------------------------ the programs

// How a program derives the matrix whose spectrum it takes from the matrix
// read.
enum class matrix_kind { signless_laplacian, laplacian, as_read };

struct tool_info {
  std::string name;            // program name, also the prefix of its messages
  matrix_kind kind;
  std::string spectra_report;  // the catalogue pass's text report
  std::string menu;            // both menu strings, as shown once
  std::array<std::string, 6> reports;  // report file of menu options 1..6
  friend void PrintTo(const tool_info& tool, std::ostream* out) { *out << tool.name; }
};

const std::vector<tool_info>& distanceTools();
const tool_info& distanceTool(const std::string& name);
// The energy tool's menu, as shown once.
extern const char* const energy_menu;

// Runs the named program (or its small-chunk twin) in dir.
test_support::run_result run(const std::string& program, const test_support::work_dir& dir,
                             const std::string& input);

// ---------------------------------------------------------------- graphs

using matrix = std::vector<std::vector<long double>>;

matrix emptyGraph(int n);
matrix pathGraph(int n);
matrix cycleGraph(int n);
matrix completeGraph(int n);
matrix starGraph(int n);  // vertex 1 joined to all others
// The graph on 4 vertices whose edges are the set bits of `bits` over the
// pairs (1,2), (1,3), (1,4), (2,3), (2,4), (3,4).
matrix graphOnFourVertices(unsigned bits);

// Q = D + A and L = D - A as the programs form them: the row sums start at
// +0, so L has -0 wherever A has 0 (and on the diagonal of an isolated
// vertex).
matrix signlessLaplacian(const matrix& a);
matrix laplacian(const matrix& a);
matrix graphMatrix(const matrix& a, matrix_kind kind);
// D - A with positive zeros, as a catalogue of Laplacians writes it.
matrix plainLaplacian(const matrix& a);

// The matrix as catalogue text: each row's numbers separated by one blank.
std::string catalogueRows(const matrix& m);
std::string entry(const std::string& header, const matrix& m);
// The matrix as the reports write it: every number followed by a blank.
std::string reportRows(const matrix& m);

// "%.12Lg", the reports' number format.
std::string general12(long double value);
// 21 significant digits: reads back as the same extended value.
std::string exact(long double value);
// The values joined by one blank in the reports' format.
std::string spectrumLine(const std::vector<long double>& values);

// ---------------------------------------------------------------- records

constexpr std::size_t spectrum_record_size = 528;
constexpr std::size_t energy_spectrum_record_size = 544;
constexpr std::size_t result_record_size = 32;

long double extendedAt(const std::string& bytes, std::size_t offset);
std::int32_t int32At(const std::string& bytes, std::size_t offset);
// True when bytes [from, to) are all zero.
bool zeros(const std::string& bytes, std::size_t from, std::size_t to);

struct spectrum_rec {
  std::int32_t graph_number;
  std::int32_t eigenvalue_count;
  std::vector<long double> eigenvalues;  // the first eigenvalue_count slots
  long double two_times_edges;           // energy records only
  std::string raw;
};
std::vector<spectrum_rec> spectrumRecords(const std::string& file_bytes, std::size_t record_size);

struct result_rec {
  std::int32_t first;   // first graph, or the graph of an energy record
  std::int32_t second;  // distances only
  long double key;
  std::string raw;
};
std::vector<result_rec> resultRecords(const std::string& file_bytes);

// Report lines: "a, b : d" and "g : e".
std::string distanceLine(const result_rec& r);
std::string energyLine(const result_rec& r);
template <typename Records, typename Line>
std::string reportOf(const Records& records, Line line) {
  std::string text;
  for (const auto& r : records) text += line(r);
  return text;
}

// The menu shown `times` times.
std::string repeated(const std::string& text, int times);
int occurrences(const std::string& text, const std::string& part);

// Checks that `sorted` holds exactly the records of `input` (byte for
// byte, as a multiset), ascending by key, and that among equal keys the
// records of a later chunk of `chunk_records` input records come first.
// Adds GoogleTest failures; returns false when any check failed.
bool isSortedRunOf(const std::string& input, const std::string& sorted, std::size_t chunk_records);

}  // namespace e2e

#endif
