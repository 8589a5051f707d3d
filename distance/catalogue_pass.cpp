#include "catalogue_pass.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "header_line.h"
#include "number_text.h"
#include "records.h"

std::ostream& operator<<(std::ostream& out, const std::vector<long double>& values) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0) out.put(' ');
    writeNumber(out, values[k]);
  }
  return out;
}

namespace {

void echo(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// A message about one graph on standard error: which file, which line, which
// graph, what was wrong.
void warn(const catalogue_pass_settings& settings, const catalogue_input& catalogue, std::int64_t line,
          const std::string& header, const std::string& problem) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: \"%s\", line %lld: graph \"%s\": %s\n", settings.tool_name, catalogue.name().c_str(),
               static_cast<long long>(line), header.c_str(), problem.c_str());
}

bool all_finite(const std::vector<long double>& values) {
  for (const long double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

std::int64_t runCataloguePass(const catalogue_pass_settings& settings, catalogue_input& catalogue,
                              text_output& report, output_file& array, symmetric_matrix& read,
                              symmetric_matrix& graph) {
  std::istream& in = catalogue.stream();
  std::ostream& out = report.stream();
  out.precision(12);
  const std::size_t record_size =
      settings.with_two_times_edges ? records::energy_spectrum_record_size : records::spectrum_record_size;
  unsigned char record[records::energy_spectrum_record_size];
  std::int64_t graph_count = 0;
  graph_header header;

  while (skipToHeaderLine(in)) {
    const std::int64_t line = catalogue.line_number();
    readHeaderLine(in, header);
    try {
      in >> read;
    } catch (const char* text) {
      catalogue.check();
      std::fflush(stdout);
      std::fputs(text, stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
      break;
    } catch (const matrix_format_error& error) {
      warn(settings, catalogue, line, header.text,
           std::string(error.what()) + " (line " + std::to_string(catalogue.line_number()) +
               "); the graphs before it are kept and the catalogue is read no further");
      break;
    }

    if (read.order() > records::max_eigenvalues) {
      warn(settings, catalogue, line, header.text,
           "order " + std::to_string(read.order()) + " is above 32, the most a record holds; graph skipped");
      continue;
    }
    if (header.number_too_large) {
      warn(settings, catalogue, line, header.text, "graph number beyond 2147483647; graph skipped");
      continue;
    }

    symmetric_matrix* graph_matrix = &read;
    if (settings.kind == graph_matrix_kind::signless_laplacian) {
      graph = graph.Matrix_Q(read);
      graph_matrix = &graph;
    } else if (settings.kind == graph_matrix_kind::laplacian) {
      graph = graph.Matrix_L(read);
      graph_matrix = &graph;
    }
    const long double two_times_edges = settings.with_two_times_edges ? read.Two_Times_Edges() : 0.0L;
    const std::vector<long double> eigenvalues = graph_matrix->spectrum();
    if (!all_finite(eigenvalues) || !std::isfinite(two_times_edges)) {
      warn(settings, catalogue, line, header.text, "its spectrum holds a value that is not finite; graph skipped");
      continue;
    }

    std::memset(record, 0, sizeof record);
    records::putInt32(record + records::graph_number_offset, static_cast<std::int32_t>(header.graph_number));
    records::putInt32(record + records::eigenvalue_count_offset, static_cast<std::int32_t>(eigenvalues.size()));
    for (std::size_t j = 0; j < eigenvalues.size(); ++j) {
      records::putExtended(record + records::eigenvalues_offset + j * records::slot_size, eigenvalues[j]);
    }
    if (settings.with_two_times_edges) {
      records::putExtended(record + records::two_times_edges_offset, two_times_edges);
    }

    echo(header.text);
    out << header.text << "\n\n" << *graph_matrix << "\n\n" << eigenvalues;
    if (settings.with_two_times_edges) {
      out << "\n\n";
      writeNumber(out, two_times_edges);
    }
    out << "\n\n\n";
    report.check();
    array.write(record, record_size);
    ++graph_count;
  }
  catalogue.check();
  return graph_count;
}
