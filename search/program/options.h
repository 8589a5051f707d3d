// The command line of spectral_search: one command with its argument, an
// input, and options that may stand anywhere among them.
#ifndef SPECTRAL_SEARCH_PROGRAM_OPTIONS_H
#define SPECTRAL_SEARCH_PROGRAM_OPTIONS_H

#include <string>
#include <vector>

#include "parts/run_request.h"
#include "program/structured_output.h"

namespace spectral::search {

// The whole command line: the run it asks for, or only the help.
struct options : run_request {
  bool help = false;
  bool version = false;  // --version: print the toolkit's version and end
  // --output FILE: the results into FILE, written by rank 0 itself, not to
  // standard output ("" for standard output).
  std::string output;
  // --spill DIR: where a rank spills what outgrows --memory ("": TMPDIR,
  // then /tmp).
  std::string spill;
  // --format text|csv|json, and --summary FILE for csv's summary
  // (structured_output.h).
  output_format results_format = output_format::text;
  std::string summary;
  // --progress: shown as plain lines even off a terminal; --quiet: not
  // shown, nor the hint on a terminal waiting for input.  Warnings and
  // errors are never silenced.
  bool progress_forced = false;
  bool quiet = false;
};

// Throws spectral::error of kind usage, saying why, for a command line
// that cannot be used.
options parse_options(int argc, const char* const* argv);

// The matrices of --matrix: one letter, or letters separated by commas
// (each once); throws spectral::error (usage) for any other text.
std::vector<matrix_kind> matrix_list(const std::string& letters);

// The name of a far command, for messages.
inline const char* far_name(command what) {
  return what == command::above ? "above" : what == command::farthest ? "farthest" : "between";
}
// Throws spectral::error (usage) for --summary without --format csv, and
// for a CSV output asked to hold two tables (rows_of, answer_rows.h).
void check_output_format(const options& chosen);

extern const char* const usage_text;

}  // namespace spectral::search

#endif
