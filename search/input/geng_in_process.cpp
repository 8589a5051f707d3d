#include "input/geng_in_process.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "arithmetic/canonical_form.h"
#include "error.h"

#if SPECTRAL_GENG_IN_PROCESS
// geng.c compiled with GENG_MAIN=spectral_geng_main (its main under that
// name) and OUTPROC=spectral_geng_graph (called for each graph instead of
// writing it), for 64-bit sets (WORDSIZE=64, MAXN=WORDSIZE).
extern "C" int spectral_geng_main(int argc, char* argv[]);
#endif

namespace spectral::search {

namespace {

// What the graphs of the geng running on this thread go to.  geng's
// OUTPROC takes no pointer of its caller's, so the one running geng on a
// thread leaves it here for the length of the run (one per thread: geng's
// own state is thread-local too).
struct geng_receiver {
  const std::function<void(const graph&)>* each = nullptr;
  std::exception_ptr failed;
  // Every graph of a run has the same order: only its rows are written
  // again (not the whole graph cleared for each).
  graph g;
};
thread_local geng_receiver* current_receiver = nullptr;

// Row i of a nauty graph of 64-bit sets holds vertex j as bit 63 - j.
void to_graph(const std::uint64_t* rows, int n, graph& g) {
  g.order = n;
  for (int i = 0; i < n; ++i) {
    std::uint64_t row = 0;
    for (std::uint64_t w = rows[i]; w != 0;) {
      const int j = __builtin_clzll(w);
      row |= std::uint64_t{1} << j;
      w &= ~(std::uint64_t{1} << 63 >> j);
    }
    g.rows[static_cast<std::size_t>(i)] = row;
  }
}

}  // namespace

}  // namespace spectral::search

// geng's OUTPROC: never lets an exception into geng's C frames.
extern "C" void spectral_geng_graph(FILE*, std::uint64_t* rows, int n) {
  using namespace spectral::search;
  geng_receiver& to = *current_receiver;
  if (to.failed) return;
  try {
    to_graph(rows, n, to.g);
    (*to.each)(to.g);
  } catch (...) {
    to.failed = std::current_exception();
  }
}

namespace spectral::search {

bool geng_in_process_available() { return SPECTRAL_GENG_IN_PROCESS != 0; }

void generate_graphs(const geng_request& request, const std::function<void(const graph&)>& each) {
  if (!geng_in_process_available()) throw error::failure("this build has no nauty-geng inside");
  if (request.order < 1 || request.order > geng_in_process_max_order) {
    throw error::failure("geng inside the process makes graphs of 1 to 32 vertices, not " +
                         std::to_string(request.order));
  }
  if (request.k < 0 || request.k >= request.m) throw error::failure("a share k/m with 0 <= k < m");
  // geng ends the process on an edge class that can hold no graph (its
  // gt_abort): there are none to make.
  const int most_edges = request.order * (request.order - 1) / 2;
  if (request.edges > most_edges || (request.connected && request.edges >= 0 && request.edges < request.order - 1)) {
    return;
  }
  std::vector<std::string> words = {"geng"};
  for (std::string& w : geng_arguments(request)) words.push_back(std::move(w));
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // geng labels with nauty where its own invariants cannot decide: the
  // storage nauty keeps for this thread is freed once geng returns.
  const canonical_workspace workspace;
  geng_receiver receiver{&each, nullptr, graph()};
  current_receiver = &receiver;
#if SPECTRAL_GENG_IN_PROCESS
  spectral_geng_main(static_cast<int>(words.size()), argv.data());
#endif
  current_receiver = nullptr;
  if (receiver.failed) std::rethrow_exception(receiver.failed);
}

}  // namespace spectral::search
