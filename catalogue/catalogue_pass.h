// The catalogue pass: read every graph of the catalogue, compute the
// spectrum of its graph matrix, echo its header on standard output and hand
// the graph to the tool's sink, which writes the spectra report and the
// records in its own layout.
#ifndef SPECTRAL_CATALOGUE_CATALOGUE_PASS_H
#define SPECTRAL_CATALOGUE_CATALOGUE_PASS_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "file_io.h"
#include "header_line.h"
#include "matrix.h"

namespace spectral::catalogue {

// The graph matrix whose spectrum a tool takes.
enum class graph_matrix_kind {
  signless_laplacian,  // Matrix_Q of the matrix read
  laplacian,           // Matrix_L of the matrix read
  as_read,             // the matrix read itself
};

// A tool's rule for the matrices of its catalogue: what is wrong with a
// matrix as read (a short phrase such as "its diagonal is not zero"), or ""
// when it is a matrix the tool expects.  A problem is a warning only: the
// graph is stored all the same.
using matrix_rule = std::string (*)(const matrix::symmetric_matrix& read);

struct catalogue_pass_settings {
  const char* tool_name;  // prefix of the messages on standard error
  graph_matrix_kind kind;
  int threads;            // for the spectra; the outputs do not depend on it
  matrix_rule check_matrix = nullptr;  // none: every matrix is taken silently
};

// How far a pass read its catalogue and what it kept.
struct catalogue_pass_summary {
  std::int64_t stored = 0;
  std::int64_t skipped = 0;     // graphs reported and not stored
  std::int64_t warnings = 0;    // graphs stored with a warning
  bool complete = true;         // false: the pass ended early at a cut-off or unreadable matrix
  std::int64_t last_line = 0;   // the header line of the graph that ended it early
  std::string last_header;      // that graph's header
};

// One graph that the pass keeps, in catalogue order.
struct catalogue_graph {
  const graph_header& header;
  const matrix::symmetric_matrix& read;          // as the catalogue holds it
  const matrix::symmetric_matrix& graph_matrix;  // the matrix of the spectrum
  const std::vector<long double>& eigenvalues;   // finite, ascending
};

// What a tool does with each graph the pass keeps.
class graph_sink {
 public:
  virtual ~graph_sink() = default;
  // False when the tool cannot store this graph because a value it derives
  // from it is not finite; the pass then skips it with a message.
  virtual bool storable(const catalogue_graph&) { return true; }
  // Stores the graph (after its header has been echoed).  Throws
  // spectral::error when a file fails.
  virtual void store(const catalogue_graph& graph) = 0;
};

// Writes the report entry's common part: the header, a blank line, the
// graph matrix, a blank line and the eigenvalues, without a line end.
void write_report_entry(std::ostream& out, const catalogue_graph& graph);

// Runs the pass over the catalogue, handing each kept graph to the sink.
// Returns the number of graphs stored.  Ends early, keeping what was stored,
// at a matrix cut off by the end of the input ("Unexpected end of file" on
// standard output) or holding an unreadable number (a message on standard
// error).  Graphs above 32 vertices, with a graph number beyond
// 2147483647 or with a spectrum that is not finite are skipped with a
// message.  File failures throw spectral::error.
//
// Each stored graph is also checked, with a warning on standard error for
// each problem: the tool's matrix rule, a header whose "n = k" differs from
// the matrix's order, a header with no graph number, a graph number seen
// before.  A catalogue that looks like graph6 or an edge list gets one hint
// naming graph6_to_catalogue, and warnings are counted in a closing line.
// `summary`, when given, receives how far the catalogue was read.
std::int64_t run_catalogue_pass(const catalogue_pass_settings& settings, files::catalogue_input& catalogue,
                                graph_sink& sink, catalogue_pass_summary* summary = nullptr);

// The exit status of a run whose catalogue pass ended early or skipped
// graphs: everything else was done, but not on the whole catalogue.
constexpr int incomplete_catalogue_status = 3;

// False for a pass that ended early or skipped graphs; it then says again
// on standard error, as a program's last words, how far the catalogue was
// read and how many graphs were kept and skipped.
bool report_if_incomplete(const char* tool_name, const std::string& catalogue_name,
                          const catalogue_pass_summary& summary);

}  // namespace spectral::catalogue

#endif
