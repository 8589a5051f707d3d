// The distance tools' rule for their catalogue's matrices: the adjacency
// matrix of a simple graph, symmetric, 0 and 1 only, zero diagonal.
#ifndef SPECTRAL_DISTANCE_ADJACENCY_RULE_H
#define SPECTRAL_DISTANCE_ADJACENCY_RULE_H

#include <string>

#include "matrix.h"

namespace spectral::distance {

// "" for an adjacency matrix, else what is wrong with it (each kind of
// problem once, at its first place, rows and columns counted from 1).
std::string adjacency_problem(const matrix::symmetric_matrix& read);

}  // namespace spectral::distance

#endif
