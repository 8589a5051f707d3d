#include "distance_tool.h"

int main() { return runDistanceTool(slaplacian_variant); }
