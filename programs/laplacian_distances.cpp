/*
 * Runs the shared distance tool with the Laplacian variant, without command-line arguments.
 */
#include "distance_tool.h"

int main() { return runDistanceTool(laplacian_variant); }
