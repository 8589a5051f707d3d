/*
 * Builds the inputs of the end-to-end tests and decodes what the programs leave behind. Graph
 * builders return adjacency matrices, which can be turned into Laplacians and written out as
 * catalogue text; after a run, the binary files are cut into records, and these are formatted into
 * the report lines to expect or checked as a sorted run. The record readers and the sort check add
 * GoogleTest failures of their own, so they belong inside a running test. The only lasting state
 * is the constant table of distance tools.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

namespace e2e {

namespace {

// Shared by two of the tools. adjacency_distances words and spaces its menu differently, so it
// needs a text of its own.
const char* const shared_menu =
    "Choose one of listed options for display distances and push ENTER button: \n 1)Display all distances \n "
    "2)Display all distances sorted ascending \n 3)Display all distances sorted descending \n"
    " 4)Distances less/larger than selected value \n 5)k least/the largest distances \n 6)Distances in specific "
    "numerous interval \n 7)Exit\n";

const char* const adjacency_menu =
    "Choose one of the listed options for displaying distances and push ENTER button:\n 1) All distances \n 2) "
    "All distances sorted ascending \n 3) All distances sorted descending \n"
    " 4) Distances less/larger than a selected value \n 5) k least/largest distances \n 6) Distances in a "
    "specific numeric interval \n 7) Exit\n";

matrix zeroMatrix(int n) { return matrix(static_cast<std::size_t>(n), std::vector<long double>(n, 0.0L)); }

// Sets both entries, which keeps the matrix symmetric. The vertices have to lie in 1..n, as
// nothing checks them.
void join(matrix& m, int i, int j) {  // 1-based
  m[i - 1][j - 1] = 1.0L;
  m[j - 1][i - 1] = 1.0L;
}

}  // namespace

// Outside the unnamed namespace because the header declares it extern; that declaration also gives
// this constant external linkage.
const char* const energy_menu =
    "Choose one of listed options for display distances and push ENTER button: \n 1)Display all energies \n "
    "2)Display all energies sorted ascending \n 3)Display all energies sorted descending \n 4)Exit\n";

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. Option k has its report at index k - 1; in the first two tools options 1, 4, 5 and 6
// share one file.
const std::vector<tool_info>& distanceTools() {
  static const std::vector<tool_info> tools = {
      {"slaplacian_distances",
       matrix_kind::signless_laplacian,
       "slaplacian_spectra.txt",
       shared_menu,
       {"slaplacian_result.txt", "slaplacian_distances_ascending.txt", "slaplacian_distances_descending.txt",
        "slaplacian_result.txt", "slaplacian_result.txt", "slaplacian_result.txt"}},
      {"laplacian_distances",
       matrix_kind::laplacian,
       "laplacian_spectra.txt",
       shared_menu,
       {"laplacian_result.txt", "laplacian_distances_ascending.txt", "laplacian_distances_descending.txt",
        "laplacian_result.txt", "laplacian_result.txt", "laplacian_result.txt"}},
      {"adjacency_distances",
       matrix_kind::as_read,
       "graphs_spectra.txt",
       adjacency_menu,
       {"all_distances.txt", "distances_ascending.txt", "distances_descending.txt", "dist_less_largest.txt",
        "k_distances.txt", "distances_in_interval.txt"}},
  };
  return tools;
}

// Takes exact names only: the energy tool or a small-chunk program throws, so tests of the latter
// look up the full-size tool instead.
const tool_info& distanceTool(const std::string& name) {
  for (const tool_info& tool : distanceTools())
    if (tool.name == name) return tool;
  throw std::invalid_argument("no distance tool " + name);
}

test_support::run_result run(const std::string& program, const test_support::work_dir& dir,
                             const std::string& input) {
  return test_support::runProgram(test_support::programPath(program), dir, input);
}

// ------------------------------------------------------------------ graphs

matrix emptyGraph(int n) { return zeroMatrix(n); }

// Gives n - 1 edges, for n = 4 these are 1-2, 2-3 and 3-4; with n = 1 there are none.
matrix pathGraph(int n) {
  matrix m = zeroMatrix(n);
  for (int i = 1; i < n; ++i) join(m, i, i + 1);
  return m;
}

// Closes the path with the edge n-1. A real cycle needs n of at least 3: n = 2 sets the same edge
// again, n = 1 puts a 1 on the diagonal, and n = 0 would index outside the matrix.
matrix cycleGraph(int n) {
  matrix m = pathGraph(n);
  join(m, n, 1);
  return m;
}

matrix completeGraph(int n) {
  matrix m = zeroMatrix(n);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) join(m, i, j);
  return m;
}

matrix starGraph(int n) {
  matrix m = zeroMatrix(n);
  for (int j = 2; j <= n; ++j) join(m, 1, j);
  return m;
}

// Bit b selects pairs[b], and bits above the sixth are ignored, so 0 to 63 give every labelled
// graph on 4 vertices. For example 11 has bits 0, 1 and 3 set: edges 1-2, 1-3 and 2-3, a triangle
// with vertex 4 isolated.
matrix graphOnFourVertices(unsigned bits) {
  static const int pairs[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  matrix m = zeroMatrix(4);
  for (int b = 0; b < 6; ++b)
    if (bits >> b & 1u) join(m, pairs[b][0], pairs[b][1]);
  return m;
}

// The row sum runs over the whole row and then replaces the diagonal, so it equals the vertex
// degree only when the diagonal of a is zero.
matrix signlessLaplacian(const matrix& a) {
  matrix q = a;
  for (std::size_t i = 0; i < a.size(); ++i) {
    long double s = 0.0L;
    for (const long double x : a[i]) s = x + s;
    q[i][i] = s;
  }
  return q;
}

// Sums the negated row and negates the sum. The middle row of a path on 3 vertices, 1 0 1, becomes
// -1 -0 -1 with sum -2, hence 2 on the diagonal. Starting from +0 matters for an isolated vertex:
// adding -0 leaves +0, and the negation makes it -0, which prints as "-0".
matrix laplacian(const matrix& a) {
  matrix l = a;
  for (std::size_t i = 0; i < a.size(); ++i) {
    long double s = 0.0L;
    for (std::size_t j = 0; j < a.size(); ++j) {
      l[i][j] = -a[i][j];
      s = l[i][j] + s;
    }
    l[i][i] = -s;
  }
  return l;
}

matrix graphMatrix(const matrix& a, matrix_kind kind) {
  switch (kind) {
    case matrix_kind::signless_laplacian: return signlessLaplacian(a);
    case matrix_kind::laplacian: return laplacian(a);
    case matrix_kind::as_read: break;
  }
  return a;
}

matrix plainLaplacian(const matrix& a) {
  matrix l = zeroMatrix(static_cast<int>(a.size()));
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < a.size(); ++j) {
      // Skipping zero entries leaves them at +0, so they print as "0" where laplacian() would give
      // "-0". The diagonal of a is ignored.
      if (i != j && a[i][j] != 0.0L) {
        l[i][j] = -a[i][j];
        l[i][i] += a[i][j];
      }
    }
  }
  return l;
}

// No blank follows the last number of a row, unlike in reportRows. A path on 3 vertices gives "0 1
// 0", "1 0 1" and "0 1 0", each ended by a newline.
std::string catalogueRows(const matrix& m) {
  std::string text;
  for (const auto& row : m) {
    for (std::size_t j = 0; j < row.size(); ++j) text += (j ? " " : "") + general12(row[j]);
    text += "\n";
  }
  return text;
}

// Nothing separates one entry from the next, so entries can simply be joined into a catalogue.
std::string entry(const std::string& header, const matrix& m) { return header + "\n" + catalogueRows(m); }

std::string reportRows(const matrix& m) {
  std::string text;
  for (const auto& row : m) {
    for (const long double x : row) text += general12(x) + " ";
    text += "\n";
  }
  return text;
}

std::string general12(long double value) {
  char text[64];
  // The g format drops trailing zeros: 2 prints as "2" and the square root of 2 as
  // "1.41421356237".
  std::snprintf(text, sizeof text, "%.12Lg", value);
  return text;
}

std::string exact(long double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg", value);
  return text;
}

std::string spectrumLine(const std::vector<long double>& values) {
  std::string text;
  for (std::size_t k = 0; k < values.size(); ++k) text += (k ? " " : "") + general12(values[k]);
  return text;
}

// ----------------------------------------------------------------- records

long double extendedAt(const std::string& bytes, std::size_t offset) {
  long double value = 0.0L;
  // An x87 extended value has 10 bytes; the other 6 of its 16-byte slot are padding and are left
  // out. memcpy also copes with an unaligned offset. The caller makes sure that the bytes exist.
  std::memcpy(&value, bytes.data() + offset, 10);
  return value;
}

std::int32_t int32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t bits = 0;
  // Builds the number from the highest byte down, as the file is little-endian: 2C 01 00 00 gives
  // 300. The cast to unsigned char keeps bytes from 80 up from being sign-extended over the
  // others.
  for (int b = 3; b >= 0; --b) bits = bits << 8 | static_cast<unsigned char>(bytes[offset + b]);
  return static_cast<std::int32_t>(bits);
}

bool zeros(const std::string& bytes, std::size_t from, std::size_t to) {
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                     bytes.begin() + static_cast<std::ptrdiff_t>(to), [](char c) { return c == 0; });
}

// A partial record at the end is reported as a failure and then left out; the whole records before
// it are still returned.
std::vector<spectrum_rec> spectrumRecords(const std::string& file_bytes, std::size_t record_size) {
  EXPECT_EQ(file_bytes.size() % record_size, 0u) << "array.dat holds a partial record";
  std::vector<spectrum_rec> found;
  for (std::size_t at = 0; at + record_size <= file_bytes.size(); at += record_size) {
    spectrum_rec r;
    r.raw = file_bytes.substr(at, record_size);
    r.graph_number = int32At(r.raw, 0);
    r.eigenvalue_count = int32At(r.raw, 4);
    // The limit of 32 keeps a damaged count from reading past the slots: they start at byte 16 and
    // end at 16 + 32 * 16 = 528, where the longer energy record has its extra value.
    for (int j = 0; j < r.eigenvalue_count && j < 32; ++j) r.eigenvalues.push_back(extendedAt(r.raw, 16 + 16 * j));
    r.two_times_edges = record_size == energy_spectrum_record_size ? extendedAt(r.raw, 528) : 0.0L;
    found.push_back(r);
  }
  return found;
}

std::vector<result_rec> resultRecords(const std::string& file_bytes) {
  EXPECT_EQ(file_bytes.size() % result_record_size, 0u) << "a result file holds a partial record";
  std::vector<result_rec> found;
  for (std::size_t at = 0; at + result_record_size <= file_bytes.size(); at += result_record_size) {
    result_rec r;
    r.raw = file_bytes.substr(at, result_record_size);
    r.first = int32At(r.raw, 0);
    r.second = int32At(r.raw, 4);
    r.key = extendedAt(r.raw, 16);
    found.push_back(r);
  }
  return found;
}

std::string distanceLine(const result_rec& r) {
  return std::to_string(r.first) + ", " + std::to_string(r.second) + " : " + general12(r.key) + "\n";
}

std::string energyLine(const result_rec& r) { return std::to_string(r.first) + " : " + general12(r.key) + "\n"; }

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int k = 0; k < times; ++k) all += text;
  return all;
}

// Counts without overlap: "aa" occurs twice in "aaaa". part must not be empty, or the search would
// stay at the same place for good.
int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

bool isSortedRunOf(const std::string& input, const std::string& sorted, std::size_t chunk_records) {
  const std::vector<result_rec> in = resultRecords(input);
  const std::vector<result_rec> out = resultRecords(sorted);
  EXPECT_EQ(out.size(), in.size());
  if (out.size() != in.size()) return false;
  // Input positions of each record's bytes, latest first: records with
  // identical bytes cannot be told apart, so each output copy is given the
  // latest position still free, the one most in favour of the tie rule.
  std::map<std::string, std::vector<std::size_t>> positions;
  // Counting down fills each list with the latest position first, so left.front() below is the
  // latest one still free. The test before the decrement ends the loop at 0 without wrapping the
  // unsigned index.
  for (std::size_t k = in.size(); k-- > 0;) positions[in[k].raw].push_back(k);
  std::vector<std::size_t> chunk_of(out.size());
  for (std::size_t k = 0; k < out.size(); ++k) {
    std::vector<std::size_t>& left = positions[out[k].raw];
    EXPECT_FALSE(left.empty()) << "sorted record " << k << " is not (or not that often) in the input";
    if (left.empty()) return false;
    // With chunks of 1,000, input position 999 belongs to chunk 0 and 1,034 to chunk 1. Erasing
    // the position uses up that copy; as the record counts are equal, finding a copy for each
    // output record proves that both hold the same multiset.
    chunk_of[k] = left.front() / chunk_records;
    left.erase(left.begin());
  }
  for (std::size_t k = 1; k < out.size(); ++k) {
    EXPECT_FALSE(out[k].key < out[k - 1].key) << "records " << k - 1 << " and " << k << " descend";
    if (out[k].key < out[k - 1].key) return false;
    // Comparing neighbours is enough: if the chunk number does not rise from one record to the
    // next, it does not rise anywhere within a group of equal keys. Chunks 1, 1, 0 pass and 0, 1
    // fails. The order of equal keys from the same chunk is left open.
    if (out[k].key == out[k - 1].key) {
      EXPECT_GE(chunk_of[k - 1], chunk_of[k])
          << "equal keys at sorted records " << k - 1 << " and " << k << ": chunk " << chunk_of[k - 1]
          << " before chunk " << chunk_of[k] << " (the later chunk must come first)";
      if (chunk_of[k - 1] < chunk_of[k]) return false;
    }
  }
  return true;
}

}  // namespace e2e
