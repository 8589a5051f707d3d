#include "kd_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <nanoflann.hpp>

namespace spectral_search {

namespace {

// One trace class's points, copied next to each other, as nanoflann's data
// source.
struct class_source {
  const double* values = nullptr;  // count rows of dim values
  std::size_t count = 0;
  std::size_t dim = 0;
  std::size_t kdtree_get_point_count() const { return count; }
  double kdtree_get_pt(std::size_t k, std::size_t p) const { return values[k * dim + p]; }
  template <typename box>
  bool kdtree_get_bbox(box&) const {
    return false;
  }
};

using metric = nanoflann::L1_Adaptor<double, class_source, double>;
using tree_type = nanoflann::KDTreeSingleIndexAdaptor<metric, class_source, -1, std::uint32_t>;

// Points per leaf: 8 measured best on the 9-vertex graphs (below 0.5 for
// Q; 4 was as fast, 16 slower by a tenth, 32 by a third).
constexpr std::size_t leaf_size = 8;

// eps 0: exact search in the metric; the pruning multiplies by 1.0f.
const nanoflann::SearchParams exact_search(32, 0.0f, false);

}  // namespace

// The graphs are split by their trace, the sum of their eigenvalues, which
// in ticks is the integer sum S of the tick row.  For any two graphs
//   |S_g - S_h| = |sum_p (k_p - l_p)| <= sum_p |k_p - l_p|,
// so their distance is at least |S_g - S_h| 10^-12.  A class holds the
// graphs whose S rounds to the same whole unit (for L and Q the trace is
// 2m, so a class is an edge count; A and S have trace 0: one class) and
// keeps the least and greatest S of its members, which bound its distance
// from any graph from below.  A class is searched only when that bound,
// less the slack, is below the radius (or the best distance so far):
// the double distance of any of its graphs is within 2.3e-10 of the exact
// one, which is within 10^-15 of the tick distance (spectra_table.h), so
// with double_distance_slack = 1e-8 no graph it skips has a double distance
// below the radius.
struct kd_index::tree {
  struct trace_class {
    std::int64_t least = 0;     // least S of the members
    std::int64_t greatest = 0;  // greatest S
    std::vector<std::uint32_t> graphs;  // local index -> graph
    std::vector<double> values;
    class_source source;
    std::unique_ptr<tree_type> index;
  };

  explicit tree(const spectra_table& table) : trace(table.size()), class_of(table.size()) {
    const int dim = table.dimension();
    std::map<std::int64_t, std::size_t> by_key;
    for (std::size_t g = 0; g < table.size(); ++g) {
      std::int64_t s = 0;
      for (int p = 0; p < dim; ++p) s += table.ticks(g, p);
      trace[g] = s;
      const double units = static_cast<double>(s) / static_cast<double>(ticks_per_unit);
      by_key.emplace(std::llround(units), 0);
    }
    classes.resize(by_key.size());
    std::size_t c = 0;
    for (auto& [key, at] : by_key) at = c++;
    for (std::size_t g = 0; g < table.size(); ++g) {
      const double units = static_cast<double>(trace[g]) / static_cast<double>(ticks_per_unit);
      const std::size_t at = by_key[std::llround(units)];
      trace_class& k = classes[at];
      if (k.graphs.empty() || trace[g] < k.least) k.least = trace[g];
      if (k.graphs.empty() || trace[g] > k.greatest) k.greatest = trace[g];
      class_of[g] = static_cast<std::uint32_t>(at);
      k.graphs.push_back(static_cast<std::uint32_t>(g));
    }
    for (trace_class& k : classes) {
      k.values.resize(k.graphs.size() * static_cast<std::size_t>(dim));
      for (std::size_t l = 0; l < k.graphs.size(); ++l) {
        std::copy_n(table.values(k.graphs[l]), dim, k.values.data() + l * static_cast<std::size_t>(dim));
      }
      k.source = class_source{k.values.data(), k.graphs.size(), static_cast<std::size_t>(dim)};
      k.index = std::make_unique<tree_type>(dim, k.source, nanoflann::KDTreeSingleIndexAdaptorParams(leaf_size));
      k.index->buildIndex();
      // The points in the tree's order, so that a leaf's points lie next
      // to each other: the tree keeps positions in its vAcc, which becomes
      // the identity.
      std::vector<double> ordered(k.values.size());
      std::vector<std::uint32_t> ordered_graphs(k.graphs.size());
      for (std::size_t at = 0; at < k.graphs.size(); ++at) {
        const std::size_t from = k.index->vAcc[at];
        std::copy_n(k.values.data() + from * static_cast<std::size_t>(dim), dim,
                    ordered.data() + at * static_cast<std::size_t>(dim));
        ordered_graphs[at] = k.graphs[from];
        k.index->vAcc[at] = static_cast<std::uint32_t>(at);
      }
      k.values.swap(ordered);
      k.graphs.swap(ordered_graphs);
      k.source.values = k.values.data();
    }
  }

  // A lower bound on the double distance from graph g to any graph of the
  // class (see above; may be negative).
  double bound(std::size_t g, const trace_class& k) const {
    const std::int64_t s = trace[g];
    const std::int64_t gap = s < k.least ? k.least - s : (s > k.greatest ? s - k.greatest : 0);
    return static_cast<double>(gap) / static_cast<double>(ticks_per_unit) - double_distance_slack;
  }

  std::vector<std::int64_t> trace;      // S of every graph
  std::vector<std::uint32_t> class_of;  // every graph's class
  std::vector<trace_class> classes;     // by increasing trace
};

kd_index::kd_index(const spectra_table& table) : table_(table), tree_(std::make_unique<tree>(table)) {}

kd_index::~kd_index() = default;

void kd_index::within(std::size_t g, double radius, std::vector<std::pair<std::uint32_t, double>>& found) const {
  found.clear();
  std::vector<std::pair<std::uint32_t, double>> part;
  const double* query = table_.values(g);
  // The classes by trace, outwards from g's own in both directions, each
  // side stopping at the first class too far away.
  const auto search = [&](const tree::trace_class& k) {
    std::vector<std::pair<std::uint32_t, double>>& into = found.empty() ? found : part;
    k.index->radiusSearch(query, radius, into, exact_search);
    for (auto& [local, d] : into) local = k.graphs[local];
    if (&into != &found) found.insert(found.end(), part.begin(), part.end());
  };
  const std::size_t own = tree_->class_of[g];
  const std::vector<tree::trace_class>& classes = tree_->classes;
  for (std::size_t c = own + 1; c-- > 0;) {
    if (tree_->bound(g, classes[c]) >= radius) break;
    search(classes[c]);
  }
  for (std::size_t c = own + 1; c < classes.size(); ++c) {
    if (tree_->bound(g, classes[c]) >= radius) break;
    search(classes[c]);
  }
}

double kd_index::nearest_other(std::size_t g) const {
  const double* query = table_.values(g);
  const std::size_t own = tree_->class_of[g];
  const std::vector<tree::trace_class>& classes = tree_->classes;
  double best = std::numeric_limits<double>::infinity();
  {
    // Two nearest: g itself is one of them (or a copy at distance 0).
    const tree::trace_class& k = classes[own];
    std::uint32_t indices[2];
    double distances[2];
    nanoflann::KNNResultSet<double, std::uint32_t> result(2);
    result.init(indices, distances);
    k.index->findNeighbors(result, query, exact_search);
    for (std::size_t r = 0; r < result.size(); ++r) {
      if (k.graphs[indices[r]] != g && distances[r] < best) best = distances[r];
    }
  }
  // Then the other classes outwards, alternating sides by their bound, while
  // a class could still hold a closer graph.
  std::size_t down = own;      // classes[down - 1] is the next below
  std::size_t up = own + 1;    // classes[up] the next above
  for (;;) {
    const double below = down > 0 ? tree_->bound(g, classes[down - 1]) : std::numeric_limits<double>::infinity();
    const double above = up < classes.size() ? tree_->bound(g, classes[up]) : std::numeric_limits<double>::infinity();
    const bool take_below = below <= above;
    if (!((take_below ? below : above) < best)) break;
    const tree::trace_class& k = take_below ? classes[--down] : classes[up++];
    std::uint32_t index = 0;
    double distance = 0;
    nanoflann::KNNResultSet<double, std::uint32_t> result(1);
    result.init(&index, &distance);
    k.index->findNeighbors(result, query, exact_search);
    if (result.size() == 1 && distance < best) best = distance;
  }
  return best;
}

}  // namespace spectral_search
