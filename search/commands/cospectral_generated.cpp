#include "commands/cospectral_generated.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "arithmetic/char_poly.h"
#include "fnv1a.h"
#include "input/geng_in_process.h"
#include "points/work_ranges.h"
#include "progress.h"

namespace spectral::search {

namespace {

// A partition's keys and, with --list, their graphs' graph6 forms, index
// for index.
struct partition {
  key_table keys{16};
  std::vector<std::string> names;
};

// A class as --list gives it: its graphs' graph6 forms, ascending.
using named_class = std::vector<std::string>;

// What one partition of one edge class holds once grouped.
struct grouped {
  cospectral_counts counts;
  std::vector<named_class> classes;
};

// The tables of a run, kept from one edge class to the next so that their
// blocks and index vectors are allocated once, not grown again for each
// class: made[w][p] holds what worker w makes that falls to partition p,
// and joined[p] partition p of every worker, where there are several.
struct workspace {
  std::vector<std::vector<partition>> made;
  std::vector<key_table> joined;

  workspace(int threads, std::size_t partitions) : made(static_cast<std::size_t>(threads)) {
    for (std::vector<partition>& worker : made) worker.resize(partitions);
    if (threads > 1) joined.resize(partitions);
  }
};

// One edge class's graphs, made by geng in shares on `threads` threads,
// into the workspace's tables.
void make_keys(const question& chosen, const geng_request& asked, int threads, workspace& space) {
  const std::size_t partitions = space.made[0].size();
  // More shares than threads, so that a thread that ends early takes
  // another; one share alone where there is one thread.
  const int shares = threads == 1 ? 1 : 8 * threads;
  for_each_range(threads, static_cast<std::size_t>(shares), 1, [&](std::size_t first, std::size_t, int worker) {
    std::vector<partition>& mine = space.made[static_cast<std::size_t>(worker)];
    geng_request share = asked;
    share.k = static_cast<int>(first);
    share.m = shares;
    std::vector<unsigned char> key;
    // Graphs made are counted on the progress board a batch at a time, so
    // that threads do not contend for its counter graph by graph.
    constexpr std::uint64_t batch = 4096;
    std::uint64_t unshown = 0;
    generate_graphs(share, [&](const graph& g) {
      key.clear();
      append_poly_key(g, chosen.matrix, key);
      const std::uint64_t hash = spectral::fnv1a(key.data(), key.size());
      partition& to = mine[hash % partitions];
      to.keys.add(key.data(), key.size(), hash);
      if (chosen.list) to.names.push_back(graph6::encode(g));
      if (chosen.progress != nullptr && ++unshown == batch) {
        chosen.progress->graphs_read(unshown);
        unshown = 0;
      }
    });
    if (chosen.progress != nullptr) chosen.progress->graphs_read(unshown);
  });
}

// Partition p of every worker grouped as one table (the worker's own
// where there is one), the workers' tables emptied for the next class.
grouped group_partition(const question& chosen, workspace& space, std::size_t p) {
  std::vector<std::string> names;
  for (std::vector<partition>& worker : space.made) {
    if (space.joined.empty()) break;
    space.joined[p].append(worker[p].keys);
  }
  for (std::vector<partition>& worker : space.made) {
    for (std::string& name : worker[p].names) names.push_back(std::move(name));
    worker[p].names.clear();
  }
  key_table& table = space.joined.empty() ? space.made[0][p].keys : space.joined[p];
  const key_groups groups = group_by_key(table);
  table.clear();
  for (std::vector<partition>& worker : space.made) worker[p].keys.clear();
  grouped found{groups.counts, {}};
  if (!chosen.list) return found;
  for (const key_groups::span& c : groups.classes) {
    named_class members;
    for (std::uint32_t k = 0; k < c.size; ++k) members.push_back(std::move(names[groups.members(c)[k]]));
    std::sort(members.begin(), members.end());
    found.classes.push_back(std::move(members));
  }
  return found;
}

// One edge class (every graph, for edges < 0) decided: its counts added,
// its classes kept.
void decide_class(const question& chosen, const geng_request& asked, int threads, workspace& space,
                  cospectral_counts& counts, std::vector<named_class>& classes) {
  make_keys(chosen, asked, threads, space);
  const std::size_t partitions = space.made[0].size();
  std::vector<grouped> found(partitions);
  for_each_range(threads, partitions, 1, [&](std::size_t p, std::size_t, int) {
    found[p] = group_partition(chosen, space, p);
  });
  for (grouped& part : found) {
    counts.add(part.counts);
    for (named_class& c : part.classes) classes.push_back(std::move(c));
  }
}

}  // namespace

bool polynomial_tells_edges(matrix_kind kind) {
  return kind == matrix_kind::adjacency || trace_is_twice_edges(kind) || kind == matrix_kind::generalized;
}

void find_cospectral_generated(const question& chosen, const generated_graphs& graphs, int threads,
                               cospectral_sink& sink) {
  if (threads < 1) threads = 1;
  const int n = graphs.order;
  geng_request asked{n, -1, graphs.connected, 0, 1};
  std::vector<int> edge_classes = {-1};
  if (polynomial_tells_edges(chosen.matrix)) {
    edge_classes.clear();
    for (int m = 0; m <= n * (n - 1) / 2; ++m) edge_classes.push_back(m);
  }
  cospectral_counts counts;
  std::vector<named_class> classes;
  workspace space(threads, static_cast<std::size_t>(threads));
  spectral::console::progress_meter meter(chosen.progress, "characteristic polynomials", 0);
  for (const int m : edge_classes) {
    asked.edges = m;
    decide_class(chosen, asked, threads, space, counts, classes);
    meter.update(counts.graphs);
  }
  meter.finish();
  sink.counts(counts);
  if (!chosen.list) return;
  std::sort(classes.begin(), classes.end(),
            [](const named_class& a, const named_class& b) { return a.front() < b.front(); });
  std::vector<named_graph> members;
  for (const named_class& c : classes) {
    members.clear();
    for (const std::string& name : c) members.push_back({0, name});
    sink.one_class(members);
  }
}

}  // namespace spectral::search
