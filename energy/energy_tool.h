// The Laplacian energy tool: catalogue pass over Laplacian matrices, energy
// pass, sort, and a menu that lists the energies.
#ifndef ENERGY_ENERGY_TOOL_H
#define ENERGY_ENERGY_TOOL_H

#include <cstdint>

#include "external_sort.h"

// The Laplacian energy of one stored graph of order n with trace 2m:
// E = sum over the eigenvalues mu, in ascending slot order, of |mu - d|,
// with d = 2m / n, in extended precision.
long double laplacianEnergy(const long double* eigenvalues, int n, long double two_times_edges);

// Writes "Counting L-energies, please wait..." and "energy.dat", one
// energy record per record of "array.dat".  Throws file_error.
void countEnergies(std::int64_t graph_count);

// The reports of the menu.  printAllEnergies throws missing_energies when
// "energy.dat" cannot be opened (no report written).
void printAllEnergies();
void printAllEnergiesAscending(const sorted_run& run);
void printAllEnergiesDescending(const sorted_run& run);

class missing_energies : public file_error {
 public:
  explicit missing_energies(const file_error& error) : file_error(error) {}
};

// The whole program; returns its exit status (0; 1 when the catalogue
// cannot be opened; 2 when a file operation failed).
int runEnergyTool();

#endif
