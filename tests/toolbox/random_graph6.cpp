// Writes random labelled graphs in graph6, orders 1 to 62 in turn, densities
// varying: input for comparing graph6_to_catalogue with nauty's showg on
// graphs that geng, which writes canonical labellings only, never yields.
//   random_graph6 COUNT [SEED]
#include <cstdio>
#include <cstdlib>
#include <random>

#include "graph6.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: random_graph6 COUNT [SEED]\n", stderr);
    return 1;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
  for (long k = 0; k < count; ++k) {
    spectral::graph6::graph g;
    g.order = static_cast<int>(k % spectral::graph6::max_order) + 1;
    std::bernoulli_distribution edge(static_cast<double>(k % 7) / 6.0);
    for (int j = 1; j < g.order; ++j) {
      for (int i = 0; i < j; ++i) {
        if (edge(random)) g.connect(i, j);
      }
    }
    std::printf("%s\n", spectral::graph6::encode(g).c_str());
  }
  return 0;
}
