/*
 * Builds small graphs by brute force, runs shell commands on them in a temporary directory and
 * picks results out of the text they print. The graph lists come from counting through edge masks,
 * and all_graphs also supplies the mixed-order input. A scratch object carries the data of a run
 * through three files in its directory, which the next run overwrites. The parsing helpers work on
 * plain text and share no state with it.
 */
#include "search_fixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "graph6.h"

namespace search_test {

std::vector<spectral::graph6::graph> every_labelled_graph(int order) {
  const int pairs = order * (order - 1) / 2;
  std::vector<spectral::graph6::graph> graphs;
  // Order 7 has 21 pairs, hence 2,097,152 graphs held at once. The shift must stay below 32 bits.
  for (std::uint32_t mask = 0; mask < (std::uint32_t{1} << pairs); ++mask) {
    spectral::graph6::graph g;
    g.order = order;
    // Bits follow the pairs (0,1), (0,2), (1,2), (0,3) and so on: on three vertices mask 5 sets
    // bits 0 and 2 and joins 0-1 and 1-2.
    int bit = 0;
    for (int j = 1; j < order; ++j) {
      for (int i = 0; i < j; ++i, ++bit) {
        if ((mask >> bit & 1U) != 0) g.connect(i, j);
      }
    }
    graphs.push_back(g);
  }
  return graphs;
}

std::vector<std::string> all_graphs(int order) {
  std::vector<std::pair<int, int>> edges;
  for (int j = 1; j < order; ++j)
    for (int i = 0; i < j; ++i) edges.emplace_back(i, j);
  const int m = static_cast<int>(edges.size());
  std::vector<int> perm(static_cast<std::size_t>(order));
  std::vector<std::vector<int>> images;  // per permutation: edge index -> edge index
  // The permutation must start sorted, or next_permutation would stop before going through all of
  // them.
  std::iota(perm.begin(), perm.end(), 0);
  do {
    std::vector<int> image(static_cast<std::size_t>(m));
    for (int e = 0; e < m; ++e) {
      int a = perm[static_cast<std::size_t>(edges[static_cast<std::size_t>(e)].first)];
      int b = perm[static_cast<std::size_t>(edges[static_cast<std::size_t>(e)].second)];
      // The edge list holds the smaller vertex first, so a reversed image must be turned round to
      // be found. Exchanging 0 and 2 sends edge (0,1) to (2,1), found as (1,2).
      if (a > b) std::swap(a, b);
      image[static_cast<std::size_t>(e)] = static_cast<int>(
          std::find(edges.begin(), edges.end(), std::make_pair(a, b)) - edges.begin());
    }
    images.push_back(image);
  } while (std::next_permutation(perm.begin(), perm.end()));
  // One representative per orbit: the first mask met, its whole orbit marked.
  std::vector<bool> seen(std::size_t{1} << m, false);
  std::vector<std::string> lines;
  // Masks ascend, so the representative is the smallest of its orbit. On three vertices masks 0,
  // 1, 3 and 7 remain.
  for (unsigned mask = 0; mask < (1U << m); ++mask) {
    if (seen[mask]) continue;
    for (const std::vector<int>& image : images) {
      unsigned mapped = 0;
      for (int e = 0; e < m; ++e)
        if (mask >> e & 1U) mapped |= 1U << image[static_cast<std::size_t>(e)];
      seen[mapped] = true;
    }
    spectral::graph6::graph g;
    g.order = order;
    for (int e = 0; e < m; ++e)
      if (mask >> e & 1U) g.connect(edges[static_cast<std::size_t>(e)].first, edges[static_cast<std::size_t>(e)].second);
    lines.push_back(spectral::graph6::encode(g));
  }
  return lines;
}

std::string mixed_orders_graph6() {
  std::vector<std::vector<std::string>> by_order;
  for (int order = 1; order <= 6; ++order) by_order.push_back(all_graphs(order));
  std::string lines;
  int written = 0;
  // 156 is the number of graphs on six vertices, the longest list; shorter lists drop out as k
  // passes their end.
  for (std::size_t k = 0; k < 156; ++k) {
    for (const std::vector<std::string>& graphs : by_order) {
      if (k >= graphs.size()) continue;
      lines += graphs[k] + "\n";
      // The counter counts graphs, not lines: 208 graphs give 41 repeats and 249 lines.
      if (++written % 5 == 0) lines += graphs[k] + "\n";
    }
  }
  return lines;
}

std::string catalogue_of(const std::vector<std::string>& graph6_lines) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  long long number = 0;
  for (const std::string& line : graph6_lines) {
    spectral::graph6::graph g;
    spectral::graph6::decode_line(line, g);
    spectral::graph6::write_catalogue_entry(out, ++number, g, spectral::graph6::matrix_kind::adjacency);
  }
  // The memory stream's pointer and size are settled by closing it, so they are read after this;
  // the buffer is then ours to free.
  std::fclose(out);
  std::string text(data, size);
  std::free(data);
  return text;
}

scratch::scratch() {
  // A writable array, since mkdtemp replaces the X's in place.
  char name[] = "/tmp/search_test_XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

scratch::~scratch() { std::system(("rm -rf '" + path_ + "'").c_str()); }

void scratch::write(const std::string& name, const std::string& text) const {
  std::ofstream(path_ + "/" + name, std::ios::binary) << text;
}

std::string scratch::read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

run_result scratch::run(const std::string& command, const std::string& input) const {
  write(".stdin", input);
  // The braces make the redirections cover the whole command line, even several commands. They are
  // opened after the cd, so the three files lie in the scratch directory.
  const std::string line =
      "cd '" + path_ + "' && { " + command + " ; } < .stdin > .stdout 2> .stderr";
  const int raw = std::system(line.c_str());
  run_result result;
  // A shell that did not exit normally has no exit status and is reported as -1.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = read(".stdout");
  result.err = read(".stderr");
  return result;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::set<int> graphs_in_classes(const std::string& listing) {
  std::set<int> graphs;
  for (const std::string& line : lines_of(listing)) {
    // Lines with a colon are skipped whole, so their numbers are not taken for graphs.
    if (line.find(':') != std::string::npos) continue;
    std::istringstream numbers(line);
    for (int g = 0; numbers >> g;) graphs.insert(g);
  }
  return graphs;
}

std::vector<long double> distances_of(const std::string& text) {
  std::vector<long double> values;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The last separator counts, as earlier text may contain one too; the 3 steps over its
    // characters. Lines without it add nothing.
    const std::size_t at = line.rfind(" : ");
    if (at != std::string::npos) values.push_back(std::strtold(line.c_str() + at + 3, nullptr));
  }
  std::sort(values.begin(), values.end());
  return values;
}

}  // namespace search_test
