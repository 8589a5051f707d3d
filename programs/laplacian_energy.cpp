#include "energy_tool.h"

int main() { return runEnergyTool(); }
