/*
 * Groups the input graphs by spectrum and works out, class by class, which members one switching
 * turns into one another. Once all keys are read, the classes go through in batches: worker
 * threads decode each class's graphs and fill its slot, then the calling thread alone adds the
 * slots to the totals and feeds the sink. The sink therefore gets the counts first, then any
 * listed classes in group order, then the totals. The names table filled while reading must
 * outlive the batches, because the workers decode their graphs from it.
 */
#include "commands/switching_classes.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "arithmetic/canonical_form.h"
#include "error.h"
#include "input/graph_names.h"
#include "points/work_ranges.h"
#include "progress.h"

namespace spectral::search {

namespace {

// Only the first `order` rows are compared, so what the rows beyond them hold has no effect. The
// order test comes first because it makes one row count fit both graphs.
bool same_graph(const graph& a, const graph& b) {
  return a.order == b.order && std::equal(a.rows.begin(), a.rows.begin() + a.order, b.rows.begin());
}

// The root of k's component, the path halved on the way.
std::uint32_t root_of(std::vector<std::uint32_t>& parent, std::uint32_t k) {
  while (parent[k] != k) k = parent[k] = parent[parent[k]];
  return k;
}

// Union-find that starts with one component per member and drops one for each pair joining two
// trees. With 4 members, pairs (0,1) and (2,3) leave 2 components, partly explained; adding (1,2)
// leaves 1, explained.
class_verdict verdict_of(std::size_t members, const std::vector<switching_pair>& pairs) {
  // Tested before counting, as a class of one member has a single component and would otherwise
  // come out explained.
  if (pairs.empty()) return class_verdict::not_explained;
  std::vector<std::uint32_t> parent(members);
  std::iota(parent.begin(), parent.end(), 0U);
  std::size_t components = members;
  for (const switching_pair& p : pairs) {
    const std::uint32_t a = root_of(parent, p.first);
    const std::uint32_t b = root_of(parent, p.second);
    if (a != b) {
      parent[a] = b;
      --components;
    }
  }
  return components == 1 ? class_verdict::explained : class_verdict::partly_explained;
}

}  // namespace

class_explanation explain_class(const std::vector<graph>& members, switching_rule rule) {
  const std::size_t size = members.size();
  std::vector<graph> canonical;
  canonical.reserve(size);
  for (const graph& g : members) canonical.push_back(canonical_graph(g));
  class_explanation why;
  why.smallest_set.assign(size, 0);
  for (std::uint32_t i = 0; i < size; ++i) {
    std::vector<bool> related(size, false);
    for (const vertex_set c : switching_sets(members[i], rule)) {
      const graph image = canonical_graph(switched(members[i], c));
      // An image isomorphic to the member itself relates nothing; skipping it also keeps j from
      // matching i below.
      if (same_graph(image, canonical[i])) continue;
      // The scan goes on after a match, since members with equal canonical forms are all related
      // by the same image.
      for (std::uint32_t j = 0; j < size; ++j) {
        if (related[j] || !same_graph(image, canonical[j])) continue;
        related[j] = true;
        // The sets come smallest first: the first that gives a mate is the
        // member's smallest.
        if (why.smallest_set[i] == 0) why.smallest_set[i] = __builtin_popcountll(c);
        // A pair is met from both ends, so only the lower place records it, with a set of its own
        // vertices.
        if (i < j) why.pairs.push_back({i, j, c});
      }
    }
  }
  // Pairs arrive grouped by first, but second follows the order in which sets were tried. No two
  // pairs share both places, so an unstable sort still gives one result.
  std::sort(why.pairs.begin(), why.pairs.end(), [](const switching_pair& a, const switching_pair& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  why.verdict = verdict_of(size, why.pairs);
  return why;
}

// The conditional yields the counter itself, so one verdict count rises per class. Sizes {4, 4, 0}
// then add 2 to graphs_by_smallest_set[4] and to switched_graphs, and 1 to unexplained_graphs.
void switching_totals::add(const class_explanation& why) {
  (why.verdict == class_verdict::explained          ? explained
   : why.verdict == class_verdict::partly_explained ? partly_explained
                                                    : not_explained) += 1;
  for (const int b : why.smallest_set) {
    if (b == 0) {
      ++unexplained_graphs;
    } else {
      ++graphs_by_smallest_set[b];
      ++switched_graphs;
    }
  }
}

namespace {

// The members of one class as graphs, from their graph6 forms.
std::vector<graph> class_graphs(const graph_names& names, const std::uint32_t* members, std::uint32_t size) {
  std::vector<graph> graphs(size);
  for (std::uint32_t k = 0; k < size; ++k) {
    const graph6::decode_result decoded = graph6::decode_line(names.form(members[k]), graphs[k]);
    if (decoded.status != graph6::decode_status::graph) throw error::failure("a graph's own graph6 form unread");
    if (graphs[k].order > most_switching_order) {
      throw error::failure("--explain tries every vertex set, so it takes graphs of at most " +
                           std::to_string(most_switching_order) + " vertices; graph " +
                           std::to_string(names.number(members[k])) + " has " + std::to_string(graphs[k].order));
    }
  }
  return graphs;
}

}  // namespace

void explain_cospectral(const question& chosen, graph_input& input, int threads, switching_sink& sink) {
  const std::optional<switching_rule> rule = switching_rule_for(chosen.matrix);
  if (!rule) throw error::usage(std::string("--explain has no switching for --matrix ") + matrix_letter(chosen.matrix));
  // The forms are kept for every graph: a class's graphs are known only
  // once every key is read.
  graph_names names(true);
  const key_groups groups = group_by_key(read_keys(input, chosen.matrix, threads, &names, true));
  sink.counts(groups.counts);
  const bool graph6 = chosen.names == naming::graph6;
  // Classes explained a batch at a time on the threads, then handed on in
  // their order: a batch's explanations are all that is held.
  constexpr std::size_t batch_size = 8192;
  std::vector<class_explanation> batch;
  switching_totals totals;
  std::vector<named_graph> named;
  spectral::console::progress_meter meter("switchings", groups.classes.size());
  for (std::size_t start = 0; start < groups.classes.size(); start += batch_size) {
    // The last batch may be short: 20000 classes go as 8192, 8192 and 3616.
    const std::size_t count = std::min(batch_size, groups.classes.size() - start);
    batch.assign(count, class_explanation());
    for_each_range(threads, count, 16, [&](std::size_t first, std::size_t last, int) {
      const canonical_workspace workspace;
      for (std::size_t k = first; k < last; ++k) {
        const key_groups::span& c = groups.classes[start + k];
        batch[k] = explain_class(class_graphs(names, groups.members(c), c.size), *rule);
      }
    });
    for (std::size_t k = 0; k < count; ++k) {
      totals.add(batch[k]);
      if (!chosen.list) continue;
      const key_groups::span& c = groups.classes[start + k];
      named.clear();
      for (std::uint32_t m = 0; m < c.size; ++m) {
        const std::uint32_t g = groups.members(c)[m];
        named.push_back({names.number(g), graph6 ? names.form(g) : std::string_view()});
      }
      sink.one_class(named, batch[k]);
    }
    meter.update(start + count);
  }
  meter.finish();
  sink.totals(totals, *rule);
}

}  // namespace spectral::search
