#include "catalogue_pass.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "matrix_text.h"
#include "parallel.h"
#include "spectrum_record.h"

namespace spectral::catalogue {

void write_report_entry(std::ostream& out, const catalogue_graph& graph) {
  out << graph.header.text << "\n\n";
  write_matrix(out, graph.graph_matrix);
  out << "\n\n";
  write_values(out, graph.eigenvalues);
}

namespace {

void echo(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Text from the catalogue as a message shows it: control characters (a NUL
// would end the message) as \xNN, and at most `longest` characters.
std::string shown(const std::string& text, std::size_t longest) {
  std::string result;
  for (const char c : text.substr(0, longest)) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      result += escaped;
    } else {
      result.push_back(c);
    }
  }
  if (text.size() > longest) result += "...";
  return result;
}

// A message about one graph on standard error: which file, which line, which
// graph, what was wrong.
void warn(const catalogue_pass_settings& settings, const files::catalogue_input& catalogue, std::int64_t line,
          const std::string& header, const std::string& problem) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: \"%s\", line %lld: graph \"%s\": %s\n", settings.tool_name, catalogue.name().c_str(),
               static_cast<long long>(line), shown(header, 80).c_str(), shown(problem, 400).c_str());
}

// After the last number a matrix needs, the rest of its line must be blank.
// Anything else there means its rows hold more or fewer numbers than its
// first row (a shorter row pulls a number from the next line), and the
// text would otherwise be taken for the next header.  Returns that text, or
// "" for a blank rest of line.
std::string text_after_matrix(std::istream& in) {
  std::streambuf& buffer = *in.rdbuf();
  constexpr int end_of_input = std::char_traits<char>::eof();
  int c = buffer.sgetc();
  while (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') c = buffer.snextc();
  std::string text;
  while (c != end_of_input && c != '\n' && text.size() < 40) {
    text.push_back(static_cast<char>(c));
    c = buffer.snextc();
  }
  return text;
}

bool all_finite(const std::vector<long double>& values) {
  for (const long double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

namespace {

// A graph read and waiting for its spectrum.  Graphs are read in batches;
// the spectra of a batch are computed on the pass's threads, then the batch
// is echoed and stored in catalogue order, so every output is the same as if
// the graphs were taken one at a time.
struct pending_graph {
  graph_header header;
  std::int64_t line = 0;
  std::string skip_reason;  // set: the graph is only reported
  std::optional<matrix::symmetric_matrix> read;
  std::optional<matrix::symmetric_matrix> graph_matrix;  // empty: the matrix read is the graph matrix
  std::vector<long double> eigenvalues;

  const matrix::symmetric_matrix& spectrum_matrix() const { return graph_matrix ? *graph_matrix : *read; }
};

// How the reading of a batch ended.
struct batch_end {
  bool catalogue_over = false;
  bool input_ended = false;   // a matrix cut off by the end of the input
  std::string format_problem;  // an unreadable number, rows that do not match
  graph_header format_header;  // the graph that ended the batch early
  std::int64_t format_line = 0;
};

constexpr std::size_t batch_size = 256;

batch_end read_batch(const catalogue_pass_settings& settings, files::catalogue_input& catalogue,
                     std::vector<pending_graph>& batch) {
  std::istream& in = catalogue.stream();
  batch_end end;
  batch.clear();
  while (batch.size() < batch_size) {
    if (!skip_to_header_line(in)) {
      end.catalogue_over = true;
      return end;
    }
    pending_graph entry;
    entry.line = catalogue.line_number();
    read_header_line(in, entry.header);
    matrix_read got = read_matrix(in);
    if (got.result == matrix_read::status::input_ended) {
      catalogue.check();
      end.input_ended = true;
      end.format_header = entry.header;
      end.format_line = entry.line;
      return end;
    }
    if (got.result == matrix_read::status::bad_number) {
      end.format_problem = "cannot read a number from \"" + got.text_found + "\" (line " +
                           std::to_string(catalogue.line_number()) +
                           "); the graphs before it are kept and the catalogue is read no further";
      end.format_header = entry.header;
      end.format_line = entry.line;
      return end;
    }
    const matrix::symmetric_matrix& read = *got.matrix;
    if (read.order() > 1) {
      const std::int64_t line = catalogue.line_number();
      const std::string rest = text_after_matrix(in);
      if (!rest.empty()) {
        end.format_problem = "its rows do not match its first row: \"" + rest +
                             "\" follows the last number it needs (line " + std::to_string(line) +
                             "); the graphs before it are kept and the catalogue is read no further";
        end.format_header = entry.header;
        end.format_line = entry.line;
        return end;
      }
    }
    if (read.order() > records::max_eigenvalues) {
      entry.skip_reason =
          "order " + std::to_string(read.order()) + " is above 32, the most a record holds; graph skipped";
    } else if (entry.header.number_too_large) {
      entry.skip_reason = "graph number beyond 2147483647; graph skipped";
    } else {
      if (settings.kind == graph_matrix_kind::signless_laplacian) {
        entry.graph_matrix = matrix::Matrix_Q(read);
      } else if (settings.kind == graph_matrix_kind::laplacian) {
        entry.graph_matrix = matrix::Matrix_L(read);
      }
      entry.read = std::move(got.matrix);
    }
    batch.push_back(std::move(entry));
  }
  return end;
}

void compute_spectra(std::vector<pending_graph>& batch, int threads) {
  // Small batches are not worth a thread.
  run_in_parallel(batch.size() < 16 ? 1 : threads, static_cast<std::int64_t>(batch.size()),
                  [&batch](std::int64_t first, std::int64_t last) {
                    for (std::int64_t k = first; k < last; ++k) {
                      pending_graph& entry = batch[static_cast<std::size_t>(k)];
                      if (entry.read) entry.eigenvalues = matrix::spectrum(entry.spectrum_matrix());
                    }
                  });
}

}  // namespace

std::int64_t run_catalogue_pass(const catalogue_pass_settings& settings, files::catalogue_input& catalogue,
                                graph_sink& sink) {
  std::int64_t graph_count = 0;
  std::vector<pending_graph> batch;

  for (;;) {
    const batch_end end = read_batch(settings, catalogue, batch);
    compute_spectra(batch, settings.threads);
    for (pending_graph& entry : batch) {
      if (!entry.skip_reason.empty()) {
        warn(settings, catalogue, entry.line, entry.header.text, entry.skip_reason);
        continue;
      }
      const catalogue_graph graph{entry.header, *entry.read, entry.spectrum_matrix(), entry.eigenvalues};
      if (!all_finite(entry.eigenvalues) || !sink.storable(graph)) {
        warn(settings, catalogue, entry.line, entry.header.text,
             "its spectrum holds a value that is not finite; graph skipped");
        continue;
      }
      echo(entry.header.text);
      sink.store(graph);
      ++graph_count;
    }
    if (end.input_ended) {
      std::fflush(stdout);
      std::fputs("Unexpected end of file\n", stdout);
      std::fflush(stdout);
      if (end.format_header.text.find('\r') != std::string::npos) {
        warn(settings, catalogue, end.format_line, end.format_header.text,
             "its header line holds carriage returns with no line feed after them; a carriage return alone "
             "does not end a line in a catalogue");
      }
      break;
    }
    if (!end.format_problem.empty()) {
      warn(settings, catalogue, end.format_line, end.format_header.text, end.format_problem);
      break;
    }
    if (end.catalogue_over) break;
  }
  catalogue.check();
  return graph_count;
}

}  // namespace spectral::catalogue
