#include "distance_tool.h"

int main() { return runDistanceTool(adjacency_variant); }
