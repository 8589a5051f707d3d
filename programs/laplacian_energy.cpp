/*
 * Passes the command line to the energy program and returns its status.
 */
#include "energy_tool.h"

int main(int argc, char** argv) { return spectral::energy::run_energy_program(argc, argv); }
