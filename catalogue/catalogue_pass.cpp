#include "catalogue_pass.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "header_checks.h"
#include "matrix_text.h"
#include "parallel.h"
#include "shown_text.h"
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

// A message about one graph on standard error: which file, which line, which
// graph, what was wrong.
void warn(const catalogue_pass_settings& settings, const files::catalogue_input& catalogue, std::int64_t line,
          const std::string& header, const std::string& problem) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: \"%s\", line %lld: graph \"%s\": %s\n", settings.tool_name, catalogue.name().c_str(),
               static_cast<long long>(line), shown_text(header, 80).c_str(), shown_text(problem, 400).c_str());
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

// The checks on the graphs a pass stores: each problem is one warning line,
// and the warnings are counted for the closing line.
class graph_checks {
 public:
  graph_checks(const catalogue_pass_settings& settings, const files::catalogue_input& catalogue)
      : settings_(settings), catalogue_(catalogue) {}

  void check(std::int64_t line, const graph_header& header, const matrix::symmetric_matrix& read) {
    look_for_other_formats(line, header.text);
    if (settings_.check_matrix != nullptr) {
      const std::string problem = settings_.check_matrix(read);
      if (!problem.empty()) note(line, header, problem);
    }
    const std::int64_t stated = stated_order(header.text);
    if (stated >= 0 && stated != read.order()) {
      note(line, header,
           "its header says n = " + std::to_string(stated) + " but its matrix has order " +
               std::to_string(read.order()));
    }
    if (!has_graph_number(header.text)) {
      note(line, header, "its header has no graph number (no digits before the first comma), so it is graph 0");
    }
    const auto seen = first_line_.emplace(header.graph_number, line);
    if (!seen.second) {
      note(line, header,
           "graph number " + std::to_string(header.graph_number) + " was seen before, at line " +
               std::to_string(seen.first->second));
    }
  }

  // One hint for the whole catalogue when a header is a graph6 string or an
  // edge: the catalogue is probably not in the catalogue format at all.
  void look_for_other_formats(std::int64_t line, const std::string& header) {
    if (hinted_) return;
    const char* what = looks_like_graph6(header) ? "graph6" : looks_like_edge(header) ? "an edge list" : nullptr;
    if (what == nullptr) return;
    hinted_ = true;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "%s: \"%s\", line %lld: hint: this looks like %s, not a catalogue of matrices; "
                 "graph6_to_catalogue turns graph6 into a catalogue (see graph6_to_catalogue --help)\n",
                 settings_.tool_name, catalogue_.name().c_str(), static_cast<long long>(line), what);
  }

  std::int64_t warnings() const { return warnings_; }

  void summarise() const {
    if (warnings_ == 0) return;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: \"%s\": %lld warning%s about the graphs; they were stored as read\n",
                 settings_.tool_name, catalogue_.name().c_str(), static_cast<long long>(warnings_),
                 warnings_ == 1 ? "" : "s");
  }

 private:
  void note(std::int64_t line, const graph_header& header, const std::string& problem) {
    ++warnings_;
    warn(settings_, catalogue_, line, header.text,
         "warning: graph " + std::to_string(header.graph_number) + ": " + problem);
  }

  const catalogue_pass_settings& settings_;
  const files::catalogue_input& catalogue_;
  std::unordered_map<std::int64_t, std::int64_t> first_line_;  // graph number -> header line
  std::int64_t warnings_ = 0;
  bool hinted_ = false;
};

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
                                graph_sink& sink, catalogue_pass_summary* summary) {
  std::int64_t graph_count = 0;
  catalogue_pass_summary result;
  graph_checks checks(settings, catalogue);
  std::vector<pending_graph> batch;

  for (;;) {
    const batch_end end = read_batch(settings, catalogue, batch);
    compute_spectra(batch, settings.threads);
    for (pending_graph& entry : batch) {
      if (!entry.skip_reason.empty()) {
        warn(settings, catalogue, entry.line, entry.header.text, entry.skip_reason);
        ++result.skipped;
        continue;
      }
      const catalogue_graph graph{entry.header, *entry.read, entry.spectrum_matrix(), entry.eigenvalues};
      if (!all_finite(entry.eigenvalues) || !sink.storable(graph)) {
        warn(settings, catalogue, entry.line, entry.header.text,
             "its spectrum holds a value that is not finite; graph skipped");
        ++result.skipped;
        continue;
      }
      checks.check(entry.line, entry.header, *entry.read);
      echo(entry.header.text);
      sink.store(graph);
      ++graph_count;
    }
    if (end.input_ended || !end.format_problem.empty()) {
      result.complete = false;
      result.last_line = end.format_line;
      result.last_header = end.format_header.text;
      checks.look_for_other_formats(end.format_line, end.format_header.text);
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
  checks.summarise();
  result.stored = graph_count;
  result.warnings = checks.warnings();
  if (summary != nullptr) *summary = result;
  return graph_count;
}

bool report_if_incomplete(const char* tool_name, const std::string& catalogue_name,
                          const catalogue_pass_summary& summary) {
  if (summary.complete && summary.skipped == 0) return true;
  std::string how_far = summary.complete
                            ? "read to its end"
                            : "read only up to line " + std::to_string(summary.last_line) + " (graph \"" +
                                  shown_text(summary.last_header, 80) + "\"), where it could not be read further";
  std::fflush(stdout);
  std::fprintf(stderr, "%s: the catalogue \"%s\" was %s; %lld graph%s kept, %lld skipped\n", tool_name,
               catalogue_name.c_str(), how_far.c_str(), static_cast<long long>(summary.stored),
               summary.stored == 1 ? "" : "s", static_cast<long long>(summary.skipped));
  return false;
}

}  // namespace spectral::catalogue
