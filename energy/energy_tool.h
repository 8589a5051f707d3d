// The Laplacian energy tool: catalogue pass over Laplacian matrices, energy
// pass, sort, and a menu that lists the energies.
#ifndef SPECTRAL_ENERGY_ENERGY_TOOL_H
#define SPECTRAL_ENERGY_ENERGY_TOOL_H

#include <cstdint>

#include "external_sort.h"
#include "tool_settings.h"

namespace spectral::energy {

// Writes "Counting L-energies, please wait..." and "energy.dat", one
// energy record per record of "array.dat": the energy about the mean of
// its eigenvalues in slot order, d = 2m / n (matrix::energy_about_mean).  Throws spectral::error.
void count_energies(std::int64_t graph_count, const runs::sort_settings& sort);

// The reports of the menu.  printAllEnergies throws spectral::error of
// kind missing_file when "energy.dat" cannot be opened (no report written).
void printAllEnergies();
void printAllEnergiesAscending(const runs::sorted_run& run);
void printAllEnergiesDescending(const runs::sorted_run& run);

// The whole program; returns its exit status (0; 1 when the catalogue
// cannot be opened; 2 when a file operation failed; 3 when everything was
// done but the catalogue pass ended early or skipped graphs).
// With `reuse`, the passes are skipped when "run_manifest.txt" shows that
// the files in the directory were written by laplacian_energy from this
// very catalogue; otherwise the reason is given and every pass runs.
int run_energy_tool(const runs::tool_settings& settings, bool reuse = false);

// The program's main: its command line (--help, --version, --reuse), then
// the whole program with the settings of tool_settings::for_programs().
int run_energy_program(int argc, char** argv);

}  // namespace spectral::energy

#endif
