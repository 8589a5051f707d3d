// Where the catalogue pass spends its time, piece by piece, over every graph
// of one catalogue: reading the text, building the graph matrix, the
// library's spectrum, the straightforward spectrum of baseline_jacobi.h,
// writing the report text and the spectrum records.  Each benchmark runs
// once over the whole catalogue and reports graphs per second.
//
//   spectrum_bench CATALOGUE [--kind=Q|L|A] [--scratch=DIR] [benchmark flags]
//
// Before timing, it checks that the library and the baseline give
// bit-identical spectra for every graph, and prints the rotations per graph.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "baseline_jacobi.h"
#include "catalogue_pass.h"
#include "file_io.h"
#include "header_line.h"
#include "matrix.h"
#include "matrix_text.h"
#include "spectrum_record.h"

namespace {

using namespace spectral;
using catalogue::graph_header;
using files::catalogue_input;
using files::output_file;
using files::text_output;
using matrix::symmetric_matrix;

std::string catalogue_name;
std::string scratch_dir = ".";
char kind = 'Q';

struct graph_entry {
  std::string header;
  symmetric_matrix read;   // the matrix as read
  symmetric_matrix graph;  // the graph matrix whose spectrum is taken
  baseline::matrix plain;  // the same matrix in the baseline class
  std::vector<long double> eigenvalues;
};

std::vector<graph_entry> graphs;

// Reads the whole catalogue with the library's reader; returns the count.
long read_catalogue(std::vector<graph_entry>* keep) {
  catalogue_input catalogue(catalogue_name);
  std::istream& in = catalogue.stream();
  symmetric_matrix read(1, 0.0L);
  graph_header header;
  long count = 0;
  while (catalogue::skip_to_header_line(in)) {
    catalogue::read_header_line(in, header);
    catalogue::matrix_read got = catalogue::read_matrix(in);
    if (!got.matrix) break;
    read = *got.matrix;
    ++count;
    if (keep != nullptr) {
      const symmetric_matrix g = kind == 'Q' ? matrix::Matrix_Q(read) : kind == 'L' ? matrix::Matrix_L(read) : read;
      baseline::matrix plain(g.order(), 0.0L);
      for (int i = 1; i <= g.order(); ++i)
        for (int j = i; j <= g.order(); ++j) plain(i, j) = g(i, j);
      keep->push_back(graph_entry{header.text, read, g, plain, {}});
    }
  }
  return count;
}

void items(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(graphs.size()));
  state.counters["graphs"] = static_cast<double>(graphs.size());
}

void BM_read_text(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_catalogue(nullptr));
  items(state);
}

void BM_graph_matrix(benchmark::State& state) {
  symmetric_matrix g(1, 0.0L);
  for (auto _ : state) {
    for (graph_entry& e : graphs) {
      if (kind == 'Q') g = matrix::Matrix_Q(e.read);
      if (kind == 'L') g = matrix::Matrix_L(e.read);
      benchmark::DoNotOptimize(g(1, 1));
    }
  }
  items(state);
}

void BM_spectrum_library(benchmark::State& state) {
  for (auto _ : state) {
    for (graph_entry& e : graphs) {
      std::vector<long double> v = matrix::spectrum(e.graph);
      benchmark::DoNotOptimize(v.data());
    }
  }
  items(state);
}

void BM_spectrum_baseline(benchmark::State& state) {
  for (auto _ : state) {
    for (graph_entry& e : graphs) {
      std::vector<long double> v = e.plain.spectrum();
      benchmark::DoNotOptimize(v.data());
    }
  }
  items(state);
}

// The report entry of every graph, through the tools' writers and file
// layer, into a scratch file.
void BM_write_report(benchmark::State& state) {
  const std::string name = scratch_dir + "/bench_report.txt";
  for (auto _ : state) {
    text_output report(name);
    std::ostream& out = report.stream();
    out.precision(12);
    for (graph_entry& e : graphs) {
      out << e.header << "\n\n";
      catalogue::write_matrix(out, e.graph);
      out << "\n\n";
      catalogue::write_values(out, e.eigenvalues);
      out << "\n\n\n";
    }
    report.close();
  }
  std::remove(name.c_str());
  items(state);
}

// The 528-byte spectrum records, filled and written as the pass does.
void BM_write_records(benchmark::State& state) {
  const std::string name = scratch_dir + "/bench_array.dat";
  unsigned char record[catalogue::records::spectrum_record_size];
  for (auto _ : state) {
    output_file array(name);
    for (graph_entry& e : graphs) {
      std::memset(record, 0, sizeof record);
      layout::put_int32(record, 1);
      layout::put_int32(record + 4, static_cast<std::int32_t>(e.eigenvalues.size()));
      for (std::size_t j = 0; j < e.eigenvalues.size(); ++j)
        layout::put_extended(record + 16 + 16 * j, e.eigenvalues[j]);
      array.write(record, sizeof record);
    }
    array.close();
  }
  std::remove(name.c_str());
  items(state);
}

// The console echo of every header, flushed line by line, to /dev/null
// (a pipe to a reader costs more).
void BM_echo_headers(benchmark::State& state) {
  FILE* sink = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    for (graph_entry& e : graphs) {
      std::fwrite(e.header.data(), 1, e.header.size(), sink);
      std::fputc('\n', sink);
      std::fflush(sink);
    }
  }
  std::fclose(sink);
  items(state);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg.rfind("--kind=", 0) == 0 && arg.size() == 8 && std::strchr("QLA", arg[7]) != nullptr) {
      kind = arg[7];
    } else if (arg.rfind("--scratch=", 0) == 0) {
      scratch_dir = arg.substr(10);
    } else if (catalogue_name.empty() && arg[0] != '-') {
      catalogue_name = arg;
    } else {
      std::fprintf(stderr, "spectrum_bench: unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  if (catalogue_name.empty()) {
    std::fprintf(stderr, "usage: spectrum_bench CATALOGUE [--kind=Q|L|A] [--scratch=DIR] [benchmark flags]\n");
    return 2;
  }
  try {
    read_catalogue(&graphs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "spectrum_bench: %s\n", error.what());
    return 1;
  }

  long mismatches = 0;
  long rotations = 0;
  for (graph_entry& e : graphs) {
    e.eigenvalues = matrix::spectrum(e.graph);
    const std::vector<long double> plain = e.plain.spectrum(&rotations);
    if (plain.size() != e.eigenvalues.size() ||
        std::memcmp(plain.data(), e.eigenvalues.data(), plain.size() * sizeof(long double)) != 0) {
      // memcmp also sees the padding bytes; compare the 10 value bytes.
      for (std::size_t j = 0; j < plain.size(); ++j) {
        if (std::memcmp(&plain[j], &e.eigenvalues[j], 10) != 0) {
          ++mismatches;
          break;
        }
      }
    }
  }
  std::printf("graphs: %zu  kind: %c  rotations per graph: %.2f  library vs baseline spectra: %s\n",
              graphs.size(), kind, graphs.empty() ? 0.0 : static_cast<double>(rotations) / graphs.size(),
              mismatches == 0 ? "bit-identical" : (std::to_string(mismatches) + " graphs DIFFER").c_str());
  std::fflush(stdout);

  for (auto* bm : {benchmark::RegisterBenchmark("read_text", BM_read_text),
                   benchmark::RegisterBenchmark("graph_matrix", BM_graph_matrix),
                   benchmark::RegisterBenchmark("spectrum_library", BM_spectrum_library),
                   benchmark::RegisterBenchmark("spectrum_baseline", BM_spectrum_baseline),
                   benchmark::RegisterBenchmark("write_report", BM_write_report),
                   benchmark::RegisterBenchmark("write_records", BM_write_records),
                   benchmark::RegisterBenchmark("echo_headers", BM_echo_headers)}) {
    bm->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return mismatches == 0 ? 0 : 1;
}
