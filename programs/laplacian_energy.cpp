#include "energy_tool.h"

int main() {
  using namespace spectral;
  return energy::run_energy_tool(runs::tool_settings::for_programs());
}
