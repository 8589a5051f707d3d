// The straightforward catalogue pass, the yardstick for the tools' own: the
// same work written plainly with the standard streams and the plain Jacobi
// of baseline_jacobi.h.  It reads a catalogue character by character,
// builds the graph matrix, takes its spectrum, echoes each header (flushed),
// appends header, matrix and spectrum to the report (12 significant digits)
// and writes one 528-byte spectrum record per graph, then stops.
//
//   baseline_catalogue Q|L|A CATALOGUE REPORT ARRAY
//
// Q: signless Laplacian, L: Laplacian, A: the matrix as read.  The records
// carry zeros in every byte no field uses, so ARRAY can be compared byte for
// byte with the tools' "array.dat".  On standard error: graphs and rotations.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "baseline_jacobi.h"

namespace {

bool new_line = false;

bool new_number(std::istream& in, long double& x) {
  for (;;) {
    const int c = in.get();
    if (in.eof()) {
      new_line = false;
      return false;
    }
    if (c == '\n') {
      new_line = true;
      return false;
    }
    if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
      in.putback(static_cast<char>(c));
      in >> x;
      return true;
    }
  }
}

void read_matrix(std::istream& in, baseline::matrix& m) {
  std::vector<long double> first_row;
  long double x = 0.0L;
  for (;;) {
    if (new_number(in, x)) break;
    if (!new_line) throw "Unexpected end of file";
  }
  first_row.push_back(x);
  try {
    for (;;) {
      if (new_number(in, x)) {
        first_row.push_back(x);
      } else if (new_line) {
        throw 1;
      } else {
        throw "Unexpected end of file";
      }
    }
  } catch (int) {
  }
  const int n = static_cast<int>(first_row.size());
  m.reset(n);
  long double* block = m.element_block();
  for (int c = 0; c < n; ++c) block[c] = first_row[c];
  for (int k = n; k < n * n; ++k) in >> block[k];
}

void write_matrix(std::ostream& out, baseline::matrix& m) {
  for (int i = 1; i <= m.order(); ++i) {
    for (int j = 1; j <= m.order(); ++j) out << m(i, j) << " ";
    out << "\n";
  }
}

void write_vector(std::ostream& out, const std::vector<long double>& v) {
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (k > 0) out << " ";
    out << v[k];
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::strlen(argv[1]) != 1 || std::strchr("QLA", argv[1][0]) == nullptr) {
    std::fprintf(stderr, "usage: baseline_catalogue Q|L|A CATALOGUE REPORT ARRAY\n");
    return 2;
  }
  const char kind = argv[1][0];
  std::ifstream catalogue(argv[2]);
  if (!catalogue) {
    std::fprintf(stderr, "baseline_catalogue: cannot open %s\n", argv[2]);
    return 1;
  }
  std::ofstream report(argv[3]);
  std::ofstream array(argv[4], std::ios::binary);
  report.precision(12);

  baseline::matrix read(1, 0.0L);
  baseline::matrix graph(1, 0.0L);
  unsigned char record[528];
  long graphs = 0;
  long rotations = 0;
  try {
    for (;;) {
      char c = ' ';
      while (c <= 32 && catalogue.get(c)) {
      }
      if (!catalogue) break;
      catalogue.putback(c);
      std::string header;
      std::string digits;
      bool comma = false;
      while (catalogue.get(c) && c != '\n') {
        if (c == ',') comma = true;
        if (c >= '0' && c <= '9' && !comma) digits += c;
        header += c;
      }
      const int number = digits.empty() ? 0 : std::stoi(digits);
      read_matrix(catalogue, read);
      baseline::matrix* g = &read;
      if (kind == 'Q') g = &graph.signless_laplacian(read);
      if (kind == 'L') g = &graph.laplacian(read);
      const std::vector<long double> spectrum = g->spectrum(&rotations);

      std::memset(record, 0, sizeof record);
      const int count = static_cast<int>(spectrum.size());
      std::memcpy(record, &number, 4);
      std::memcpy(record + 4, &count, 4);
      for (int k = 0; k < count && k < 32; ++k) std::memcpy(record + 16 + 16 * k, &spectrum[k], 10);

      std::cout << header << std::endl;
      report << header << "\n\n";
      write_matrix(report, *g);
      report << "\n\n";
      write_vector(report, spectrum);
      report << "\n\n\n";
      array.write(reinterpret_cast<const char*>(record), sizeof record);
      ++graphs;
    }
  } catch (const char* text) {
    std::cout << text << std::endl;
  }
  array.close();
  report.close();
  std::fprintf(stderr, "baseline_catalogue: %ld graphs, %ld rotations\n", graphs, rotations);
  return 0;
}
