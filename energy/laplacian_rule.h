// The energy tool's rule for the matrices of "graphs_L.txt": the Laplacian
// D - A of a simple graph, symmetric, off the diagonal 0 and -1 only, every
// row summing to 0.
#ifndef SPECTRAL_ENERGY_LAPLACIAN_RULE_H
#define SPECTRAL_ENERGY_LAPLACIAN_RULE_H

#include <string>

#include "matrix.h"

namespace spectral::energy {

// "" for a graph Laplacian, else what is wrong with it (each kind of problem
// once, at its first place, rows and columns counted from 1).
std::string laplacian_problem(const matrix::symmetric_matrix& read);

}  // namespace spectral::energy

#endif
