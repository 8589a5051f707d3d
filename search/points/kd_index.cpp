#include "points/kd_index.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

#include <nanoflann.hpp>

#include "arithmetic/exact_spectrum.h"
#include "points/join_tree.h"
#include "progress.h"
#include "points/work_ranges.h"

namespace spectral::search {

namespace {

// One trace class's points as nanoflann's data source: a copy of their
// double rows next to each other, or, when the table holds its rows as
// floats, those floats read in place (point k is float row rows[k]).  A
// float widened to double is the value row() gives, so both read the same
// coordinates, build the same tree and find the same distances; in place
// the tree holds 8 bytes a point (its positions and the row numbers)
// rather than 8 a coordinate.
struct class_source {
  const double* values = nullptr;  // count rows of dim values, or null
  const float* floats = nullptr;   // the table's float rows, or null
  const std::uint32_t* rows = nullptr;
  std::size_t count = 0;
  std::size_t dim = 0;
  std::size_t kdtree_get_point_count() const { return count; }
  double kdtree_get_pt(std::size_t k, std::size_t p) const {
    return floats != nullptr ? static_cast<double>(floats[static_cast<std::size_t>(rows[k]) * dim + p])
                             : values[k * dim + p];
  }
  template <typename box>
  bool kdtree_get_bbox(box&) const {
    return false;
  }
};

// nanoflann's result set for the nearest point at a double distance above
// `beyond` and below `best`: nearer points are passed over, and the search
// prunes on the best distance found so far.
struct nearest_beyond_set {
  double beyond;
  double best;
  bool addPoint(double distance, std::uint32_t) {
    if (distance > beyond && distance < best) best = distance;
    return true;
  }
  double worstDist() const { return best; }
  bool full() const { return true; }
};

using metric = nanoflann::L1_Adaptor<double, class_source, double>;
using found_list = std::vector<std::pair<std::uint32_t, double>>;

// The result set of kd_index::nearest_within, for nanoflann's walk: it
// keeps every point met nearer than best + margin, best the least distance
// met so far to a graph other than the query's own, and asks the walk for
// no point at least that far.  As best only falls, a point the walk skips
// is at least the final best + margin away; those kept beyond it are
// dropped at the end.
class margin_result {
 public:
  margin_result(double margin, std::uint32_t own, found_list& found) : margin_(margin), own_(own), found_(found) {}
  // The graphs of the class searched next, by the tree's local index.
  void enter(const std::uint32_t* graphs) { graphs_ = graphs; }
  bool addPoint(double dist, std::uint32_t local) {
    const std::uint32_t h = graphs_[local];
    if (h != own_ && dist < best_) best_ = dist;
    if (dist < best_ + margin_) found_.emplace_back(h, dist);
    return true;
  }
  double worstDist() const { return best_ + margin_; }
  bool full() const { return true; }
  double best() const { return best_; }
  void finish() {
    const double radius = worstDist();
    found_.erase(std::remove_if(found_.begin(), found_.end(), [&](const auto& f) { return !(f.second < radius); }),
                 found_.end());
  }

 private:
  double margin_;
  std::uint32_t own_;
  found_list& found_;
  const std::uint32_t* graphs_ = nullptr;
  double best_ = std::numeric_limits<double>::infinity();
};

// Points per leaf: 8 measured best on the 9-vertex graphs (below 0.5 for
// Q; 4 was as fast, 16 slower by a tenth, 32 by a third).
constexpr std::size_t leaf_size = 8;

// eps 0: exact search in the metric; the pruning multiplies by 1.0f.
const nanoflann::SearchParams exact_search(32, 0.0f, false);

// One class's nanoflann index.  With the dimension fixed at compile time
// the distance loops unroll: about a sixth off the radius queries at 9
// vertices.  Orders up to 16 get their own instance, larger ones the
// run-time dimension.
class class_tree {
 public:
  virtual ~class_tree() = default;
  virtual void within(const double* query, double radius, found_list& found) const = 0;
  // Up to `most` nearest points (indices and distances); returns how many.
  virtual std::size_t nearest(const double* query, std::size_t most, std::uint32_t* indices,
                              double* distances) const = 0;
  virtual void nearest_within(const double* query, margin_result& result) const = 0;
  // The least distance above beyond and below under (infinity: none).
  virtual double nearest_beyond(const double* query, double beyond, double under) const = 0;
  // The tree's positions of its points (nanoflann's vAcc).
  virtual std::vector<std::uint32_t>& positions() = 0;
};

template <int dim>
class fixed_tree : public class_tree {
 public:
  fixed_tree(int dimension, const class_source& source)
      : index_(dimension, source, nanoflann::KDTreeSingleIndexAdaptorParams(leaf_size)) {
    index_.buildIndex();
  }
  void within(const double* query, double radius, found_list& found) const override {
    index_.radiusSearch(query, radius, found, exact_search);
  }
  std::size_t nearest(const double* query, std::size_t most, std::uint32_t* indices,
                      double* distances) const override {
    nanoflann::KNNResultSet<double, std::uint32_t> result(most);
    result.init(indices, distances);
    index_.findNeighbors(result, query, exact_search);
    return result.size();
  }
  void nearest_within(const double* query, margin_result& result) const override {
    index_.findNeighbors(result, query, exact_search);
  }
  double nearest_beyond(const double* query, double beyond, double under) const override {
    nearest_beyond_set result{beyond, under};
    index_.findNeighbors(result, query, exact_search);
    return result.best < under ? result.best : std::numeric_limits<double>::infinity();
  }
  std::vector<std::uint32_t>& positions() override { return index_.vAcc; }

 private:
  nanoflann::KDTreeSingleIndexAdaptor<metric, class_source, dim, std::uint32_t> index_;
};

template <int dim>
std::unique_ptr<class_tree> tree_of_dimension(int dimension, const class_source& source) {
  if constexpr (dim > 16) {
    return std::make_unique<fixed_tree<-1>>(dimension, source);
  } else {
    if (dimension == dim) return std::make_unique<fixed_tree<dim>>(dimension, source);
    return tree_of_dimension<dim + 1>(dimension, source);
  }
}

}  // namespace

// The graphs are split by their trace S, the sum of their eigenvalues in
// ticks (search_points.h).  For the exact tick rows k and l of two graphs
//   |S_g - S_h| = |sum_p (k_p - l_p)| <= sum_p |k_p - l_p|,
// so their distance is at least |S_g - S_h| 10^-12 (for double spectra,
// whose S is the matrix's trace, the same holds of the true eigenvalues).  A class holds the
// graphs whose S rounds to the same whole unit (for L and Q the trace is
// 2m, so a class is an edge count; A and S have trace 0: one class) and
// keeps the least and greatest S of its members, which bound its distance
// from any graph from below.  A class is searched only when that bound,
// less the points' slack, is below the radius (or the best distance so
// far): the double distance of any of its graphs lies within the slack of
// the exact one, so no graph it skips has a double distance below the
// radius.
struct kd_index::tree {
  struct trace_class {
    std::int64_t least = 0;     // least S of the members
    std::int64_t greatest = 0;  // greatest S
    std::vector<std::uint32_t> graphs;  // local index -> graph
    std::vector<double> values;         // their rows, once the trees are built
    std::vector<std::uint32_t> rows;    // or their float rows' numbers
    class_source source;
    std::unique_ptr<class_tree> index;
  };

  explicit tree(const search_points& table)
      : points(table), dimension(table.dimension()), slack(table.slack()), class_of(table.size()) {
    std::map<std::int64_t, std::size_t> by_key;
    for (std::size_t g = 0; g < table.size(); ++g) {
      const std::int64_t s = table.trace_ticks(g);
      const double units = static_cast<double>(s) / static_cast<double>(ticks_per_unit);
      by_key.emplace(std::llround(units), 0);
    }
    classes.resize(by_key.size());
    std::size_t c = 0;
    for (auto& [key, at] : by_key) at = c++;
    for (std::size_t g = 0; g < table.size(); ++g) {
      const std::int64_t s = table.trace_ticks(g);
      const double units = static_cast<double>(s) / static_cast<double>(ticks_per_unit);
      const std::size_t at = by_key[std::llround(units)];
      trace_class& k = classes[at];
      if (k.graphs.empty() || s < k.least) k.least = s;
      if (k.graphs.empty() || s > k.greatest) k.greatest = s;
      class_of[g] = static_cast<std::uint32_t>(at);
      k.graphs.push_back(static_cast<std::uint32_t>(g));
    }
  }

  // The nanoflann trees, built at the first query that needs them (a join
  // of pairs needs none, nor the classes' copies of the rows they hold).
  void build_trees() {
    std::call_once(built, [this] {
      for (trace_class& k : classes) build_tree(k);
    });
  }

  void build_tree(trace_class& k) {
    const std::size_t dim = static_cast<std::size_t>(dimension);
    const float* floats = points.float_rows();
    if (floats != nullptr) {
      k.rows.resize(k.graphs.size());
      for (std::size_t l = 0; l < k.graphs.size(); ++l) {
        k.rows[l] = static_cast<std::uint32_t>(points.float_row_of(k.graphs[l]));
      }
      k.source = class_source{nullptr, floats, k.rows.data(), k.graphs.size(), dim};
    } else {
      k.values.resize(k.graphs.size() * dim);
      for (std::size_t l = 0; l < k.graphs.size(); ++l) {
        points.row(k.graphs[l], k.values.data() + l * dim);
      }
      k.source = class_source{k.values.data(), nullptr, nullptr, k.graphs.size(), dim};
    }
    k.index = tree_of_dimension<1>(static_cast<int>(dim), k.source);
    put_in_tree_order(k);
  }

  // The points in the tree's order, so that a leaf's points lie next to
  // each other (a copy) or are named next to each other (in place): the
  // tree keeps positions in its vAcc, which becomes the identity.
  void put_in_tree_order(trace_class& k) const {
    const std::size_t dim = static_cast<std::size_t>(dimension);
    std::vector<std::uint32_t>& positions = k.index->positions();
    std::vector<std::uint32_t> ordered_graphs(k.graphs.size());
    for (std::size_t at = 0; at < k.graphs.size(); ++at) ordered_graphs[at] = k.graphs[positions[at]];
    if (!k.rows.empty()) {
      std::vector<std::uint32_t> ordered_rows(k.rows.size());
      for (std::size_t at = 0; at < k.rows.size(); ++at) ordered_rows[at] = k.rows[positions[at]];
      k.rows.swap(ordered_rows);
      k.source.rows = k.rows.data();
    } else {
      std::vector<double> ordered(k.values.size());
      for (std::size_t at = 0; at < k.graphs.size(); ++at) {
        std::copy_n(k.values.data() + positions[at] * dim, dim, ordered.data() + at * dim);
      }
      k.values.swap(ordered);
      k.source.values = k.values.data();
    }
    for (std::size_t at = 0; at < positions.size(); ++at) positions[at] = static_cast<std::uint32_t>(at);
    k.graphs.swap(ordered_graphs);
  }

  // A lower bound on the double distance from graph g to any graph of the
  // class (see above; may be negative).
  double bound(std::size_t g, const trace_class& k) const { return bound_at(points.trace_ticks(g), k); }
  // The same for a graph of trace s.
  double bound_at(std::int64_t s, const trace_class& k) const {
    const std::int64_t gap = s < k.least ? k.least - s : (s > k.greatest ? s - k.greatest : 0);
    return static_cast<double>(gap) / static_cast<double>(ticks_per_unit) - slack;
  }

  // Calls visit(k) for the classes other than `own`, outwards from it on
  // both sides, the side of the lesser bound (for a graph of trace s)
  // first, while that bound is below limit(): the classes a nearest-graph
  // query must still search, where limit() is the distance it has so far.
  template <typename Limit, typename Visit>
  void outwards(std::size_t own, std::int64_t s, Limit&& limit, Visit&& visit) const {
    std::size_t down = own;    // classes[down - 1] is the next below
    std::size_t up = own + 1;  // classes[up] the next above
    for (;;) {
      const double below = down > 0 ? bound_at(s, classes[down - 1]) : std::numeric_limits<double>::infinity();
      const double above = up < classes.size() ? bound_at(s, classes[up]) : std::numeric_limits<double>::infinity();
      const bool take_below = below <= above;
      if (!((take_below ? below : above) < limit())) return;
      visit(take_below ? classes[--down] : classes[up++]);
    }
  }

  std::once_flag built;
  const search_points& points;
  int dimension = 1;
  double slack = 0;                     // the points' slack()
  std::vector<std::uint32_t> class_of;  // every graph's class
  std::vector<trace_class> classes;     // by increasing trace
};

kd_index::kd_index(const search_points& table) : table_(table), tree_(std::make_unique<tree>(table)) {}

kd_index::~kd_index() = default;

void kd_index::within(std::size_t g, double radius, std::vector<std::pair<std::uint32_t, double>>& found) const {
  tree_->build_trees();
  found.clear();
  std::vector<std::pair<std::uint32_t, double>> part;
  std::vector<double> row(static_cast<std::size_t>(table_.dimension()));
  table_.row(g, row.data());
  const double* query = row.data();
  // The classes by trace, outwards from g's own in both directions, each
  // side stopping at the first class too far away.
  const auto search = [&](const tree::trace_class& k) {
    std::vector<std::pair<std::uint32_t, double>>& into = found.empty() ? found : part;
    k.index->within(query, radius, into);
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

std::vector<std::uint32_t> kd_index::search_order() const {
  tree_->build_trees();
  std::vector<std::uint32_t> order;
  for (const tree::trace_class& k : tree_->classes) order.insert(order.end(), k.graphs.begin(), k.graphs.end());
  return order;
}

namespace {

// A class pair's share of the join: its tasks, and the bound within it.
struct class_tasks {
  std::size_t first;
  std::size_t second;
  join_limits within;
  std::vector<join_task> nodes;
};

}  // namespace

// The join class by class: the tasks of the class pairs (c, e), e >= c,
// are numbered in that order, each share taking every share.count-th, as
// they always were; but a class's join tree (a copy of its rows) is built
// only when its first pair is reached and dropped after its last, when c
// moves past it.  Classes more than the radius apart in trace are never
// joined, so for L and Q (a class an edge count, two apart) only a window
// of classes is held at a time, not a second copy of every row.
void kd_index::pairs_within(double radius, int threads, task_share share,
                            const std::function<void(std::uint32_t, std::uint32_t, int)>& found,
                            const char* label) const {
  if (table_.float_rows() != nullptr) {
    join_classes<float>(radius, threads, share, found, label);
  } else {
    join_classes<double>(radius, threads, share, found, label);
  }
}

template <typename value>
void kd_index::join_classes(double radius, int threads, task_share share,
                            const std::function<void(std::uint32_t, std::uint32_t, int)>& found,
                            const char* label) const {
  const std::vector<tree::trace_class>& classes = tree_->classes;
  const double slack = tree_->slack;
  // Two classes are joined when their traces may lie within the radius.
  const auto near = [&](const tree::trace_class& x, const tree::trace_class& y) {
    const std::int64_t gap = y.least > x.greatest ? y.least - x.greatest : (x.least > y.greatest ? x.least - y.greatest : 0);
    return static_cast<double>(gap) / static_cast<double>(ticks_per_unit) - slack < radius;
  };
  std::vector<std::unique_ptr<join_tree<value>>> trees(classes.size());
  const auto tree_of = [&](std::size_t k) -> const join_tree<value>& {
    if (!trees[k]) trees[k] = std::make_unique<join_tree<value>>(table_, classes[k].graphs, threads);
    return *trees[k];
  };
  // The pass's steps: the pairs of graphs of the class pairs joined, a
  // class pair's share of them counted as its tasks are walked (the tasks
  // of one class are only known once it is reached).
  const auto pairs_of = [&](std::size_t c, std::size_t e) {
    const std::uint64_t m = classes[c].graphs.size();
    return c == e ? m * (m - 1) / 2 : m * classes[e].graphs.size();
  };
  std::vector<std::uint64_t> class_steps(classes.size(), 0);
  for (std::size_t c = 0; c < classes.size(); ++c) {
    for (std::size_t e = c; e < classes.size() && near(classes[c], classes[e]); ++e) class_steps[c] += pairs_of(c, e);
  }
  std::unique_ptr<spectral::console::progress_meter> shown;
  if (label != nullptr && progress_ != nullptr) {
    std::uint64_t steps = 0;
    for (const std::uint64_t s : class_steps) steps += s;
    shown = std::make_unique<spectral::console::progress_meter>(progress_, label, steps);
  }
  std::uint64_t numbered = 0;  // tasks numbered so far, over every share
  std::uint64_t done = 0;      // steps of the classes walked
  std::vector<class_tasks> mine;
  std::vector<std::pair<std::size_t, join_task>> work;  // (class pair, nodes)
  for (std::size_t c = 0; c < classes.size(); ++c) {
    mine.clear();
    for (std::size_t e = c; e < classes.size() && near(classes[c], classes[e]); ++e) {
      // Within one class every coordinate sum is the trace, up to the
      // class's spread of traces and the slack (search_points.h).
      const join_limits within{
          radius, c == e ? static_cast<double>(classes[c].greatest - classes[c].least) /
                                   static_cast<double>(ticks_per_unit) + slack
                         : -1.0};
      class_tasks pair{c, e, within, {}};
      // Tasks of up to 2048 points a side: small enough to share among
      // threads, large enough that their number stays small.
      for (const join_task t : join_tree<value>::tasks(tree_of(c), tree_of(e), within, 2048)) {
        if (share.holds(numbered++)) pair.nodes.push_back(t);
      }
      mine.push_back(std::move(pair));
    }
    work.clear();
    for (std::size_t p = 0; p < mine.size(); ++p) {
      for (const join_task t : mine[p].nodes) work.emplace_back(p, t);
    }
    std::atomic<std::size_t> walked{0};
    for_each_range(threads, work.size(), 1, [&](std::size_t first, std::size_t last, int worker) {
      for (std::size_t t = first; t < last; ++t) {
        const class_tasks& pair = mine[work[t].first];
        join_tree<value>::walk(*trees[pair.first], *trees[pair.second], work[t].second, pair.within,
                        [&](std::uint32_t a, std::uint32_t b) { found(std::min(a, b), std::max(a, b), worker); });
      }
      const std::size_t now = walked += last - first;
      if (shown && worker == 0) {
        shown->update(done + static_cast<std::uint64_t>(static_cast<double>(class_steps[c]) *
                                                        static_cast<double>(now) / static_cast<double>(work.size())));
      }
    });
    done += class_steps[c];
    if (shown) shown->update(done);
    trees[c].reset();
  }
  if (shown) shown->finish();
}

double kd_index::nearest_other(std::size_t g) const {
  tree_->build_trees();
  std::vector<double> row(static_cast<std::size_t>(table_.dimension()));
  table_.row(g, row.data());
  const double* query = row.data();
  const std::size_t own = tree_->class_of[g];
  const std::vector<tree::trace_class>& classes = tree_->classes;
  double best = std::numeric_limits<double>::infinity();
  {
    // Two nearest: g itself is one of them (or a copy at distance 0).
    const tree::trace_class& k = classes[own];
    std::uint32_t indices[2];
    double distances[2];
    const std::size_t found = k.index->nearest(query, 2, indices, distances);
    for (std::size_t r = 0; r < found; ++r) {
      if (k.graphs[indices[r]] != g && distances[r] < best) best = distances[r];
    }
  }
  // Then the other classes, while one could still hold a closer graph.
  tree_->outwards(own, table_.trace_ticks(g), [&] { return best; }, [&](const tree::trace_class& k) {
    std::uint32_t index = 0;
    double distance = 0;
    if (k.index->nearest(query, 1, &index, &distance) == 1 && distance < best) best = distance;
  });
  return best;
}

// Own class first, then the others outwards, alternating sides by their
// bound as in nearest_other, while a class could hold a graph below the
// present best + margin.
void kd_index::nearest_within(std::size_t g, double margin, found_list& found) const {
  tree_->build_trees();
  found.clear();
  std::vector<double> row(static_cast<std::size_t>(table_.dimension()));
  table_.row(g, row.data());
  margin_result result(margin, static_cast<std::uint32_t>(g), found);
  const auto search = [&](const tree::trace_class& k) {
    result.enter(k.graphs.data());
    k.index->nearest_within(row.data(), result);
  };
  const std::vector<tree::trace_class>& classes = tree_->classes;
  const std::size_t own = tree_->class_of[g];
  search(classes[own]);
  tree_->outwards(own, table_.trace_ticks(g), [&] { return result.worstDist(); }, search);
  if (!std::isfinite(result.best())) {
    found.clear();
    return;
  }
  result.finish();
}

double kd_index::nearest_beyond(std::size_t g, double beyond, double under) const {
  tree_->build_trees();
  std::vector<double> row(static_cast<std::size_t>(table_.dimension()));
  table_.row(g, row.data());
  const std::size_t own = tree_->class_of[g];
  const std::vector<tree::trace_class>& classes = tree_->classes;
  double best = std::min(under, classes[own].index->nearest_beyond(row.data(), beyond, under));
  // The other classes, while one could still hold a nearer graph.
  tree_->outwards(own, table_.trace_ticks(g), [&] { return best; }, [&](const tree::trace_class& k) {
    best = std::min(best, k.index->nearest_beyond(row.data(), beyond, best));
  });
  return best < under ? best : std::numeric_limits<double>::infinity();
}

}  // namespace spectral::search
