// Every pair of points within an L1 radius, each pair once, by a dual-tree
// walk: two boxes farther apart than the radius are dropped with all their
// pairs at once, and each pair is met once rather than from both ends.
//
// The tree holds one copy of its points' rows, in its own order, as
// doubles or, when the points hold their rows as floats
// (search_points::float_rows), as those floats: every coordinate is
// widened to double before it is used, so a float copy gives the same
// distances and bounds, bit for bit, in half the memory.
#ifndef SPECTRAL_SEARCH_POINTS_JOIN_TREE_H
#define SPECTRAL_SEARCH_POINTS_JOIN_TREE_H

#include <cstddef>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "points/search_points.h"

namespace spectral::search {

// The box distance is summed in double like a pair's distance: with at
// most 62 coordinates below 123 in size, each sum is within 2.3e-10 of its
// real value (spectra_table.h), so a box farther than radius + 1e-9 holds
// no pair whose double distance is below radius.
constexpr double box_margin = 1e-9;

// A share of the walk: the pairs between two nodes.
struct join_task {
  std::uint32_t first;
  std::uint32_t second;
};

// How far apart two sets of points are, at least: the walk's pruning.
// With spread >= 0 every point of a and every point of b have coordinate
// sums within spread of each other (graphs of one trace class), which
// tightens the bound (see box_gap).
struct join_limits {
  double radius;
  double spread;
};

// value: the type the rows are held in, float or double.
template <typename value>
class join_tree {
 public:
  using task = join_task;
  using limits = join_limits;
  // A tree over the rows of points named by ids (held once, in the
  // tree's order); with value float, points must hold float rows.  Built
  // on `threads` threads, into the same tree whatever their number.
  join_tree(const search_points& points, std::vector<std::uint32_t> ids, int threads = 1);
  // The same nodes, bounds, rows and ids, bit for bit.
  bool operator==(const join_tree& other) const;
  // The walk from the roots of a and b (a == b: the pairs within one
  // tree) cut into tasks of at most about `grain` points a side, in a fixed
  // order.
  static std::vector<task> tasks(const join_tree& a, const join_tree& b, limits within, std::size_t grain);
  // Calls found(id_a, id_b) for every pair of a point of a's node and one
  // of b's node (distinct points, each pair once when a == b) whose double
  // L1 distance is below the radius.
  template <typename Found>
  static void walk(const join_tree& a, const join_tree& b, task t, limits within, Found&& found);

 private:
  struct node {
    std::uint32_t begin;
    std::uint32_t end;
    std::uint32_t left;   // children (0: a leaf)
    std::uint32_t right;
  };
  // Nodes in preorder with their bounds: the whole tree, or a subtree
  // numbered from 0 before it is put in its place.
  struct node_list {
    std::vector<node> nodes;
    std::vector<value> bounds;
  };
  struct top_part;
  void copy_rows(const search_points& points, int threads);
  std::uint32_t split(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order, value* lo) const;
  std::uint32_t build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order,
                      node_list& into) const;
  void build_shared(std::vector<std::uint32_t>& order, int threads);
  std::vector<top_part> split_top(std::vector<std::uint32_t>& order, int threads) const;
  void place(std::vector<top_part>& parts, int threads);
  void put_in_order(const search_points& points, const std::vector<std::uint32_t>& order, int threads);
  const value* point(std::uint32_t k) const { return values_.data() + static_cast<std::size_t>(k) * dimension_; }
  const value* low(std::uint32_t n) const { return bounds_.data() + static_cast<std::size_t>(n) * 2 * dimension_; }
  const value* high(std::uint32_t n) const { return low(n) + dimension_; }
  // Whether every point of node m of this tree lies at least the radius
  // from every point of node n of other.
  bool apart(std::uint32_t m, const join_tree& other, std::uint32_t n, limits within) const;
  std::uint32_t size(std::uint32_t n) const { return nodes_[n].end - nodes_[n].begin; }

  // The walk below nodes m and n with the dimension fixed at compile time
  // (dim > 0) or not (dim == 0).
  template <int dim, typename Found>
  static void walk_fixed(const join_tree& a, const join_tree& b, task t, limits within, Found& found);
  template <int dim, typename Found>
  void leaves(std::uint32_t m, const join_tree& other, std::uint32_t n, bool same, limits within, Found& found) const;
  template <int dim, typename Found>
  void descend(std::uint32_t m, const join_tree& other, std::uint32_t n, bool same, limits within, Found& found) const;

  int dimension_;
  std::vector<value> values_;  // in the tree's order
  std::vector<std::uint32_t> ids_;
  std::vector<node> nodes_;    // nodes_[0] is the root
  std::vector<value> bounds_;  // each node's least and greatest coordinates
};

extern template class join_tree<float>;
extern template class join_tree<double>;

// A lower bound on the L1 distance of any point of box [alo, ahi] to any
// of box [blo, bhi].  With a = sum over p of max(alo - bhi, 0) (where the
// first box lies above the second) and b the same the other way round,
// every pair's distance is at least a + b; and when the two points'
// coordinate sums differ by at most spread, the distance, twice the sum of
// the positive differences less the difference of the sums, is also at
// least 2 max(a, b) - spread, up to twice as much.  No branches: at most
// one of each coordinate's two terms is not zero.
template <int dim, typename value>
inline double box_gap(const value* alo, const value* ahi, const value* blo, const value* bhi, int dimension,
                      double spread) {
  const int n = dim > 0 ? dim : dimension;
  double above = 0;
  double below = 0;
  for (int p = 0; p < n; ++p) {
    above += std::max(static_cast<double>(alo[p]) - static_cast<double>(bhi[p]), 0.0);
    below += std::max(static_cast<double>(blo[p]) - static_cast<double>(ahi[p]), 0.0);
  }
  const double both = above + below;
  if (spread < 0) return both;
  return std::max(both, 2 * std::max(above, below) - spread);
}

// The pair distance with the dimension fixed at compile time (dim > 0) or
// at run time (dim == 0): summed in coordinate order in two halves, which
// any order of summation allows (spectra_table.h).
template <int dim, typename value>
inline double l1_distance(const value* x, const value* y, int dimension) {
  const int n = dim > 0 ? dim : dimension;
  double even = 0;
  double odd = 0;
  int p = 0;
  for (; p + 1 < n; p += 2) {
    even += std::fabs(static_cast<double>(x[p]) - static_cast<double>(y[p]));
    odd += std::fabs(static_cast<double>(x[p + 1]) - static_cast<double>(y[p + 1]));
  }
  if (p < n) even += std::fabs(static_cast<double>(x[p]) - static_cast<double>(y[p]));
  return even + odd;
}

template <typename value>
template <int dim, typename Found>
void join_tree<value>::leaves(std::uint32_t m, const join_tree& other, std::uint32_t n, bool same, limits within,
                       Found& found) const {
  const node& a = nodes_[m];
  const node& b = other.nodes_[n];
  const value* blo = other.low(n);
  const value* bhi = other.high(n);
  const int dimension = dimension_;
  const double radius = within.radius;
  const double limit = radius + box_margin;
  for (std::uint32_t i = a.begin; i < a.end; ++i) {
    const value* x = point(i);
    // The point against the other leaf's box first.
    if (box_gap<dim>(x, x, blo, bhi, dimension, within.spread) >= limit) continue;
    for (std::uint32_t j = same ? i + 1 : b.begin; j < b.end; ++j) {
      if (l1_distance<dim>(x, other.point(j), dimension) < radius) found(ids_[i], other.ids_[j]);
    }
  }
}

template <typename value>
template <int dim, typename Found>
void join_tree<value>::descend(std::uint32_t m, const join_tree& other, std::uint32_t n, bool same, limits within,
                        Found& found) const {
  if (box_gap<dim>(low(m), high(m), other.low(n), other.high(n), dimension_, within.spread) >=
      within.radius + box_margin) {
    return;
  }
  const node& a = nodes_[m];
  const node& b = other.nodes_[n];
  if (a.left == 0 && b.left == 0) {
    leaves<dim>(m, other, n, same, within, found);
  } else if (same) {
    descend<dim>(a.left, other, a.left, true, within, found);
    descend<dim>(a.left, other, a.right, false, within, found);
    descend<dim>(a.right, other, a.right, true, within, found);
  } else if (b.left == 0 || (a.left != 0 && size(m) >= other.size(n))) {
    descend<dim>(a.left, other, n, false, within, found);
    descend<dim>(a.right, other, n, false, within, found);
  } else {
    descend<dim>(m, other, b.left, false, within, found);
    descend<dim>(m, other, b.right, false, within, found);
  }
}

template <typename value>
template <int dim, typename Found>
void join_tree<value>::walk_fixed(const join_tree& a, const join_tree& b, task t, limits within, Found& found) {
  if constexpr (dim > 16) {
    a.template descend<0>(t.first, b, t.second, &a == &b && t.first == t.second, within, found);
  } else {
    if (a.dimension_ != dim) {
      walk_fixed<dim + 1>(a, b, t, within, found);
      return;
    }
    a.template descend<dim>(t.first, b, t.second, &a == &b && t.first == t.second, within, found);
  }
}

template <typename value>
template <typename Found>
void join_tree<value>::walk(const join_tree& a, const join_tree& b, task t, limits within, Found&& found) {
  walk_fixed<1>(a, b, t, within, found);
}

}  // namespace spectral::search

#endif
