/*
 * Passes the command line to the shared distance program, with the adjacency variant.
 */
#include "distance_tool.h"

int main(int argc, char** argv) {
  using namespace spectral;
  return distance::run_distance_program(distance::adjacency_variant, argc, argv);
}
