// The characteristic polynomial's cost alone: graph6 lines from standard
// input are decoded into memory first, then every graph's key is taken for
// each matrix named on the command line, and the CPU time of that loop
// alone (this thread's clock) is printed as microseconds a polynomial,
// with a checksum of all the keys so that two builds can be compared byte
// for byte:
//
//   nauty-geng -q 11 27:27 0/200 | poly_speed A L Q AC
//
// prints "A  1234567 graphs  2.345 us  checksum 0123456789abcdef" a line.
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "arithmetic/char_poly.h"
#include "arithmetic/graph.h"

namespace {

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// FNV-1a over every key, each after its length.
struct checksum {
  std::uint64_t value = 0xcbf29ce484222325ULL;
  void add(unsigned char byte) {
    value ^= byte;
    value *= 0x100000001b3ULL;
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace spectral::search;
  std::vector<graph> graphs;
  std::string line;
  while (std::getline(std::cin, line)) {
    graph g;
    if (spectral::graph6::decode_line(line, g).status == spectral::graph6::decode_status::graph) graphs.push_back(g);
  }
  for (int a = 1; a < argc; ++a) {
    matrix_kind kind{};
    if (!matrix_of_letter(argv[a], kind)) {
      std::fprintf(stderr, "poly_speed: no matrix %s\n", argv[a]);
      return 1;
    }
    checksum sum;
    std::vector<unsigned char> key;
    const double start = thread_seconds();
    for (const graph& g : graphs) {
      key.clear();
      append_poly_key(g, kind, key);
      sum.add(static_cast<unsigned char>(key.size()));
      for (const unsigned char b : key) sum.add(b);
    }
    const double seconds = thread_seconds() - start;
    std::printf("%-3s %10zu graphs %8.3f us  checksum %016llx\n", argv[a], graphs.size(),
                graphs.empty() ? 0.0 : 1e6 * seconds / static_cast<double>(graphs.size()),
                static_cast<unsigned long long>(sum.value));
  }
  return 0;
}
