// The three distance tools: one code base, three variants.
#ifndef SPECTRAL_DISTANCE_DISTANCE_TOOL_H
#define SPECTRAL_DISTANCE_DISTANCE_TOOL_H

#include <string>

#include "catalogue_pass.h"
#include "external_sort.h"
#include "tool_settings.h"

namespace spectral::distance {

// Report file of each menu option, 1 to 6.
struct query_report_names {
  const char* all;
  const char* ascending;
  const char* descending;
  const char* less_or_larger;
  const char* k_distances;
  const char* interval;
};

struct distance_tool_variant {
  const char* tool_name;
  catalogue::graph_matrix_kind kind;
  catalogue::matrix_rule check_matrix;  // what the catalogue's matrices must be
  const char* spectra_report;
  const char* menu_first_part;
  const char* menu_second_part;
  query_report_names reports;
};

extern const distance_tool_variant slaplacian_variant;
extern const distance_tool_variant laplacian_variant;
extern const distance_tool_variant adjacency_variant;

// The whole program: catalogue, counting and sorting passes, then the menu
// until its exit option or the end of standard input.  Returns the exit
// status: 0, 1 when the catalogue cannot be opened, 2 when a file operation
// failed, 3 (catalogue::incomplete_catalogue_status) when everything was
// done but the catalogue pass ended early or skipped graphs.
// With `reuse`, the passes are skipped when "run_manifest.txt" shows that
// the files in the directory were written by this program from this very
// catalogue; otherwise the reason is given and every pass runs.
int run_distance_tool(const distance_tool_variant& variant, const runs::tool_settings& settings,
                      bool reuse = false);

// The program's main: its command line (--help, --version, --reuse), then
// the whole program with the settings of tool_settings::for_programs().
int run_distance_program(const distance_tool_variant& variant, int argc, char** argv);

// The --help text, made from the variant.
std::string distance_help(const distance_tool_variant& variant);

// The menu loop over the sorted run; returns at choice 7 or at the end of
// standard input.  Throws spectral::error.
void run_distance_menu(const distance_tool_variant& variant, const runs::sorted_run& run);

}  // namespace spectral::distance

#endif
