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

struct catalogue_pass_settings {
  const char* tool_name;  // prefix of the messages on standard error
  graph_matrix_kind kind;
  int threads;            // for the spectra; the outputs do not depend on it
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
std::int64_t run_catalogue_pass(const catalogue_pass_settings& settings, files::catalogue_input& catalogue,
                                graph_sink& sink);

}  // namespace spectral::catalogue

#endif
