#include "catalogue_pass.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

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
void warn(const catalogue_pass_settings& settings, const catalogue_input& catalogue, std::int64_t line,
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
// the spectra of a batch are computed on two threads, then the batch is
// echoed, reported and stored in catalogue order, so every output is the
// same as if the graphs were taken one at a time.
struct pending_graph {
  graph_header header;
  std::int64_t line = 0;
  std::string skip_reason;           // set: the graph is only reported
  std::unique_ptr<symmetric_matrix> graph_matrix;
  long double two_times_edges = 0.0L;
  std::vector<long double> eigenvalues;
};

// How the reading of a batch ended.
struct batch_end {
  bool catalogue_over = false;
  const char* end_of_file_text = nullptr;  // the reader's exception text
  std::string format_problem;              // an unreadable number, rows that do not match
  graph_header format_header;              // the graph that ended the batch early
  std::int64_t format_line = 0;
};

constexpr std::size_t batch_size = 256;

batch_end read_batch(const catalogue_pass_settings& settings, catalogue_input& catalogue, symmetric_matrix& read,
                     symmetric_matrix& graph, std::vector<pending_graph>& batch) {
  std::istream& in = catalogue.stream();
  batch_end end;
  batch.clear();
  while (batch.size() < batch_size) {
    if (!skipToHeaderLine(in)) {
      end.catalogue_over = true;
      return end;
    }
    pending_graph entry;
    entry.line = catalogue.line_number();
    readHeaderLine(in, entry.header);
    try {
      in >> read;
    } catch (const char* text) {
      catalogue.check();
      end.end_of_file_text = text;
      end.format_header = entry.header;
      end.format_line = entry.line;
      return end;
    } catch (const matrix_format_error& error) {
      // Built from the text itself, which may hold a NUL that what() would end at.
      end.format_problem = "cannot read a number from \"" + error.text + "\" (line " +
                           std::to_string(catalogue.line_number()) +
                           "); the graphs before it are kept and the catalogue is read no further";
      end.format_header = entry.header;
      end.format_line = entry.line;
      return end;
    }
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
        graph = graph.Matrix_Q(read);
        entry.graph_matrix = std::make_unique<symmetric_matrix>(graph);
      } else if (settings.kind == graph_matrix_kind::laplacian) {
        graph = graph.Matrix_L(read);
        entry.graph_matrix = std::make_unique<symmetric_matrix>(graph);
      } else {
        entry.graph_matrix = std::make_unique<symmetric_matrix>(read);
      }
      if (settings.with_two_times_edges) entry.two_times_edges = read.Two_Times_Edges();
    }
    batch.push_back(std::move(entry));
  }
  return end;
}

void compute_spectra(std::vector<pending_graph>& batch) {
  const auto compute = [&batch](std::size_t first, std::size_t last) {
    for (std::size_t k = first; k < last; ++k) {
      if (batch[k].graph_matrix) batch[k].eigenvalues = batch[k].graph_matrix->spectrum();
    }
  };
  if (batch.size() < 16) {
    compute(0, batch.size());
    return;
  }
  const std::size_t half = batch.size() / 2;
  std::thread helper(compute, 0, half);
  compute(half, batch.size());
  helper.join();
}

}  // namespace

std::int64_t runCataloguePass(const catalogue_pass_settings& settings, catalogue_input& catalogue,
                              text_output& report, output_file& array, symmetric_matrix& read,
                              symmetric_matrix& graph) {
  std::ostream& out = report.stream();
  out.precision(12);
  const std::size_t record_size =
      settings.with_two_times_edges ? records::energy_spectrum_record_size : records::spectrum_record_size;
  unsigned char record[records::energy_spectrum_record_size];
  std::int64_t graph_count = 0;
  std::vector<pending_graph> batch;

  for (;;) {
    const batch_end end = read_batch(settings, catalogue, read, graph, batch);
    compute_spectra(batch);
    for (pending_graph& entry : batch) {
      if (!entry.skip_reason.empty()) {
        warn(settings, catalogue, entry.line, entry.header.text, entry.skip_reason);
        continue;
      }
      if (!all_finite(entry.eigenvalues) || !std::isfinite(entry.two_times_edges)) {
        warn(settings, catalogue, entry.line, entry.header.text,
             "its spectrum holds a value that is not finite; graph skipped");
        continue;
      }
      const std::vector<long double>& eigenvalues = entry.eigenvalues;
      std::memset(record, 0, sizeof record);
      records::putInt32(record + records::graph_number_offset, static_cast<std::int32_t>(entry.header.graph_number));
      records::putInt32(record + records::eigenvalue_count_offset, static_cast<std::int32_t>(eigenvalues.size()));
      for (std::size_t j = 0; j < eigenvalues.size(); ++j) {
        records::putExtended(record + records::eigenvalues_offset + j * records::slot_size, eigenvalues[j]);
      }
      if (settings.with_two_times_edges) {
        records::putExtended(record + records::two_times_edges_offset, entry.two_times_edges);
      }

      echo(entry.header.text);
      out << entry.header.text << "\n\n" << *entry.graph_matrix << "\n\n" << eigenvalues;
      if (settings.with_two_times_edges) {
        out << "\n\n";
        writeNumber(out, entry.two_times_edges);
      }
      out << "\n\n\n";
      report.check();
      array.write(record, record_size);
      ++graph_count;
    }
    if (end.end_of_file_text != nullptr) {
      std::fflush(stdout);
      std::fputs(end.end_of_file_text, stdout);
      std::fputc('\n', stdout);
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
