// The catalogue pass: read every graph of the catalogue, compute the
// spectrum of its graph matrix, echo its header, append it to the spectra
// report and store one spectrum record per graph.
#ifndef DISTANCE_CATALOGUE_PASS_H
#define DISTANCE_CATALOGUE_PASS_H

#include <cstdint>
#include <ostream>
#include <vector>

#include "file_io.h"
#include "jacobi.h"

// The graph matrix whose spectrum a tool takes.
enum class graph_matrix_kind {
  signless_laplacian,  // Matrix_Q of the matrix read
  laplacian,           // Matrix_L of the matrix read
  as_read,             // the matrix read itself
};

struct catalogue_pass_settings {
  const char* tool_name;  // prefix of the messages on standard error
  graph_matrix_kind kind;
  // The energy tool: 2m (Two_Times_Edges of the matrix read) goes into the
  // report entry and into 544-byte records.
  bool with_two_times_edges;
};

// Runs the pass over catalogue, writing report and array (which the caller
// closes).  `read` and `graph` are the tool's matrix objects; `graph` is
// used for the signless Laplacian and the Laplacian only.  Returns the
// number of records written.  Ends early, keeping what was stored, at a
// matrix cut off by the end of the input ("Unexpected end of file" on
// standard output) or holding an unreadable number (a message on standard
// error).  File failures throw file_error.
std::int64_t runCataloguePass(const catalogue_pass_settings& settings, catalogue_input& catalogue,
                              text_output& report, output_file& array, symmetric_matrix& read,
                              symmetric_matrix& graph);

// The vector writer: the elements separated by one blank, no line end.
std::ostream& operator<<(std::ostream& out, const std::vector<long double>& values);

#endif
