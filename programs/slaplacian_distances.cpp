/*
 * Runs the distance tool with its slaplacian variant under the programs' settings.
 */
#include "distance_tool.h"

int main() {
  using namespace spectral;
  return distance::run_distance_tool(distance::slaplacian_variant, runs::tool_settings::for_programs());
}
