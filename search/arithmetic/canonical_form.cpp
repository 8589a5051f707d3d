#include "arithmetic/canonical_form.h"

#include <nauty.h>

#include <array>

namespace spectral::search {

namespace {

static_assert(WORDSIZE == 64, "one nauty setword holds a row of up to 62 vertices");
static_assert(max_order <= WORDSIZE);

// nauty numbers the bits of a set from the most significant one: vertex j
// of a row is bit WORDSIZE - 1 - j, where graph6::graph keeps it as bit j.
setword to_nauty_row(std::uint64_t row) {
  setword out = 0;
  for (int j = 0; j < max_order; ++j) {
    if ((row >> j & 1U) != 0) out |= bit[j];
  }
  return out;
}

std::uint64_t from_nauty_row(setword row) {
  std::uint64_t out = 0;
  for (int j = 0; j < max_order; ++j) {
    if ((row & bit[j]) != 0) out |= std::uint64_t{1} << j;
  }
  return out;
}

}  // namespace

graph canonical_graph(const graph& g) {
  const int n = g.order;
  if (n == 0) return g;
  constexpr int m = 1;  // SETWORDSNEEDED(n) for every n <= 62
  std::array<setword, max_order> rows{};
  std::array<setword, max_order> canonical{};
  for (int i = 0; i < n; ++i) rows[i] = to_nauty_row(g.rows[i]);
  std::array<int, max_order> lab{};
  std::array<int, max_order> ptn{};
  std::array<int, max_order> orbits{};
  DEFAULTOPTIONS_GRAPH(choices);
  choices.getcanon = TRUE;
  statsblk stats;
  densenauty(rows.data(), lab.data(), ptn.data(), orbits.data(), &choices, &stats, m, n, canonical.data());
  graph out;
  out.order = n;
  for (int i = 0; i < n; ++i) out.rows[i] = from_nauty_row(canonical[i]);
  return out;
}

std::string canonical_form(const graph& g) { return graph6::encode(canonical_graph(g)); }

canonical_workspace::~canonical_workspace() {
  // densenauty's three parts: nauty itself, its utilities and the dense
  // graph routines.
  nauty_freedyn();
  nautil_freedyn();
  naugraph_freedyn();
}

}  // namespace spectral::search
