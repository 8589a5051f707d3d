#include "points/join_tree.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <utility>

#include "points/work_ranges.h"

namespace spectral::search {

namespace {

// Points per leaf.
constexpr std::uint32_t leaf_size = 12;

// The subtrees a thread the top of a tree is cut into before they are
// built side by side: each split is at the median, so they hold equal
// numbers of points, but not equal work (a subtree of equal points is one
// leaf), and the threads take them as they become free.
constexpr std::size_t subtrees_per_thread = 8;

// Points a share of the copies of the rows.
constexpr std::size_t rows_grain = 16384;

}  // namespace

// A node at the top of the tree while it is built on several threads:
// split there, its children other parts, or the root of a subtree built
// whole into `below` (numbered from 0).
template <typename value>
struct join_tree<value>::top_part {
  top_part(std::uint32_t first, std::uint32_t last) : begin(first), end(last) {}
  std::uint32_t begin;
  std::uint32_t end;
  std::uint32_t middle = 0;  // once split: where its right child begins; end for a leaf
  bool whole = false;
  std::size_t left = 0;  // its children's parts, when split
  std::size_t right = 0;
  std::vector<value> bounds;  // its own, when split at the top
  node_list below;
  std::uint32_t number = 0;  // its node's number in the tree
};

template <typename value>
join_tree<value>::join_tree(const search_points& points, std::vector<std::uint32_t> ids, int threads)
    : dimension_(points.dimension()), ids_(std::move(ids)) {
  const std::size_t count = ids_.size();
  copy_rows(points, threads);
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0U);
  if (count > 0 && threads > 1) {
    build_shared(order, threads);
  } else if (count > 0) {
    node_list whole;
    whole.nodes.reserve(count / leaf_size * 2 + 2);
    build(0, static_cast<std::uint32_t>(count), order, whole);
    nodes_ = std::move(whole.nodes);
    bounds_ = std::move(whole.bounds);
  }
  put_in_order(points, order, threads);
}

// values_: the rows of the points ids_ names, in that order.
template <typename value>
void join_tree<value>::copy_rows(const search_points& points, int threads) {
  const std::size_t dim = static_cast<std::size_t>(dimension_);
  values_.resize(ids_.size() * dim);
  for_each_range(threads, ids_.size(), rows_grain, [&](std::size_t first, std::size_t last, int) {
    if constexpr (std::is_same_v<value, float>) {
      const float* rows = points.float_rows();
      for (std::size_t k = first; k < last; ++k) {
        std::copy_n(rows + points.float_row_of(ids_[k]) * dim, dim, values_.data() + k * dim);
      }
    } else {
      for (std::size_t k = first; k < last; ++k) points.row(ids_[k], values_.data() + k * dim);
    }
  });
}

// The points and their names in the order the leaves hold them: position
// k takes the point that was at order[k].  The names are gathered into a
// new array; the rows, copied again from the points in that order once
// the first copy is dropped, so that the rows are held once, as by a
// permutation in place, yet threads can share the work.
template <typename value>
void join_tree<value>::put_in_order(const search_points& points, const std::vector<std::uint32_t>& order,
                                    int threads) {
  std::vector<std::uint32_t> ids(ids_.size());
  for_each_range(threads, ids.size(), rows_grain, [&](std::size_t first, std::size_t last, int) {
    for (std::size_t k = first; k < last; ++k) ids[k] = ids_[order[k]];
  });
  ids_.swap(ids);
  std::vector<value>().swap(values_);
  copy_rows(points, threads);
}

// The least and greatest coordinates of the points order[begin, end)
// (indices into values_, which is still in the input order) into lo and
// the dimension() values after it; then, unless the node is a leaf, its
// points put either side of their median in its widest coordinate.
// Returns where the right child's points begin, or end for a leaf.
template <typename value>
std::uint32_t join_tree<value>::split(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order,
                                      value* lo) const {
  value* hi = lo + dimension_;
  const auto coordinate = [&](std::uint32_t k, int p) {
    return values_[static_cast<std::size_t>(k) * dimension_ + p];
  };
  // Point by point, each row read whole once: every coordinate still meets
  // the points in the same order, so the bounds are the same, down to
  // which of two equal values (0 and -0) is kept.
  std::copy_n(values_.data() + static_cast<std::size_t>(order[begin]) * dimension_, dimension_, lo);
  std::copy_n(lo, dimension_, hi);
  for (std::uint32_t k = begin + 1; k < end; ++k) {
    const value* x = values_.data() + static_cast<std::size_t>(order[k]) * dimension_;
    for (int p = 0; p < dimension_; ++p) {
      lo[p] = std::min(lo[p], x[p]);
      hi[p] = std::max(hi[p], x[p]);
    }
  }
  if (end - begin <= leaf_size) return end;
  // The widths in double, as for double rows: the same split either way.
  const auto width = [&](int p) { return static_cast<double>(hi[p]) - static_cast<double>(lo[p]); };
  int widest = 0;
  for (int p = 1; p < dimension_; ++p) {
    if (width(p) > width(widest)) widest = p;
  }
  if (!(hi[widest] > lo[widest])) return end;  // all points equal: one leaf
  const std::uint32_t middle = begin + (end - begin) / 2;
  // The points beside their coordinates in the widest: nth_element moves
  // these pairs as it would move the points alone, as it makes the same
  // comparisons, but reads each coordinate once and in a row.
  std::vector<std::pair<value, std::uint32_t>> keyed(end - begin);
  for (std::uint32_t k = begin; k < end; ++k) keyed[k - begin] = {coordinate(order[k], widest), order[k]};
  std::nth_element(keyed.begin(), keyed.begin() + (middle - begin), keyed.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  for (std::uint32_t k = begin; k < end; ++k) order[k] = keyed[k - begin].second;
  return middle;
}

// Builds the node of order[begin, end) and every node below it onto
// `into`, in preorder, and returns the node's number there.
template <typename value>
std::uint32_t join_tree<value>::build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order,
                                      node_list& into) const {
  const std::size_t bounds_size = 2 * static_cast<std::size_t>(dimension_);
  const std::uint32_t at = static_cast<std::uint32_t>(into.nodes.size());
  into.nodes.push_back({begin, end, 0, 0});
  into.bounds.resize(into.bounds.size() + bounds_size);
  const std::uint32_t middle = split(begin, end, order, into.bounds.data() + at * bounds_size);
  if (middle == end) return at;
  const std::uint32_t left = build(begin, middle, order, into);
  const std::uint32_t right = build(middle, end, order, into);
  into.nodes[at].left = left;
  into.nodes[at].right = right;
  return at;
}

// The tree build(0, count) makes, on several threads.  A node's split
// moves only its own points in order, and reads the rows, which stay put;
// so once the top of the tree is split, the subtrees below it can be built
// in any order, side by side, into the same nodes, and be put in the place
// build() gives them.
template <typename value>
void join_tree<value>::build_shared(std::vector<std::uint32_t>& order, int threads) {
  std::vector<top_part> parts = split_top(order, threads);
  place(parts, threads);
}

// Splits the top of the tree a level at a time, the nodes of a level side
// by side, until a level holds subtrees_per_thread nodes a thread (or
// none); then builds the subtrees of that level whole, side by side.
// parts[0] is the root.
template <typename value>
std::vector<typename join_tree<value>::top_part> join_tree<value>::split_top(std::vector<std::uint32_t>& order,
                                                                             int threads) const {
  std::vector<top_part> parts;
  parts.emplace_back(0, static_cast<std::uint32_t>(order.size()));
  std::vector<std::size_t> level{0};
  const std::size_t enough = subtrees_per_thread * static_cast<std::size_t>(threads);
  while (!level.empty() && level.size() < enough) {
    for_each_range(threads, level.size(), 1, [&](std::size_t first, std::size_t last, int) {
      for (std::size_t i = first; i < last; ++i) {
        top_part& p = parts[level[i]];
        p.bounds.resize(2 * static_cast<std::size_t>(dimension_));
        p.middle = split(p.begin, p.end, order, p.bounds.data());
      }
    });
    std::vector<std::size_t> next;
    for (const std::size_t i : level) {
      const std::uint32_t begin = parts[i].begin;
      const std::uint32_t middle = parts[i].middle;
      const std::uint32_t end = parts[i].end;
      if (middle == end) continue;
      parts[i].left = parts.size();
      parts[i].right = parts.size() + 1;
      next.push_back(parts[i].left);
      next.push_back(parts[i].right);
      parts.emplace_back(begin, middle);
      parts.emplace_back(middle, end);
    }
    level.swap(next);
  }
  for_each_range(threads, level.size(), 1, [&](std::size_t first, std::size_t last, int) {
    for (std::size_t i = first; i < last; ++i) {
      top_part& p = parts[level[i]];
      p.whole = true;
      build(p.begin, p.end, order, p.below);
    }
  });
  return parts;
}

// Numbers the parts' nodes as build() would, in preorder (a node, then
// all of its left subtree, then its right), and copies them into nodes_
// and bounds_: a subtree's children move up by its root's number (a
// leaf's 0 stays: no root is a child).
template <typename value>
void join_tree<value>::place(std::vector<top_part>& parts, int threads) {
  std::uint32_t count = 0;
  std::vector<std::size_t> pending{0};
  while (!pending.empty()) {
    top_part& p = parts[pending.back()];
    pending.pop_back();
    p.number = count;
    if (p.whole) {
      count += static_cast<std::uint32_t>(p.below.nodes.size());
    } else if (++count, p.middle != p.end) {
      pending.push_back(p.right);
      pending.push_back(p.left);
    }
  }
  const std::size_t bounds_size = 2 * static_cast<std::size_t>(dimension_);
  nodes_.resize(count);
  bounds_.resize(count * bounds_size);
  for_each_range(threads, parts.size(), 1, [&](std::size_t first, std::size_t last, int) {
    for (std::size_t i = first; i < last; ++i) {
      const top_part& p = parts[i];
      const std::vector<value>& bounds = p.whole ? p.below.bounds : p.bounds;
      std::copy(bounds.begin(), bounds.end(), bounds_.begin() + static_cast<std::ptrdiff_t>(p.number * bounds_size));
      if (!p.whole) {
        const bool split = p.middle != p.end;
        nodes_[p.number] = {p.begin, p.end, split ? parts[p.left].number : 0, split ? parts[p.right].number : 0};
        continue;
      }
      for (std::size_t n = 0; n < p.below.nodes.size(); ++n) {
        node x = p.below.nodes[n];
        if (x.left != 0) {
          x.left += p.number;
          x.right += p.number;
        }
        nodes_[p.number + n] = x;
      }
    }
  });
}

template <typename value>
bool join_tree<value>::operator==(const join_tree& other) const {
  const auto same_bytes = [](const auto& x, const auto& y) {
    return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0);
  };
  const auto same_node = [](const node& x, const node& y) {
    return x.begin == y.begin && x.end == y.end && x.left == y.left && x.right == y.right;
  };
  return dimension_ == other.dimension_ && same_bytes(values_, other.values_) && same_bytes(ids_, other.ids_) &&
         same_bytes(bounds_, other.bounds_) &&
         std::equal(nodes_.begin(), nodes_.end(), other.nodes_.begin(), other.nodes_.end(), same_node);
}

template <typename value>
bool join_tree<value>::apart(std::uint32_t m, const join_tree& other, std::uint32_t n, limits within) const {
  return box_gap<0>(low(m), high(m), other.low(n), other.high(n), dimension_, within.spread) >=
         within.radius + box_margin;
}

template <typename value>
std::vector<join_task> join_tree<value>::tasks(const join_tree& a, const join_tree& b, limits within,
                                               std::size_t grain) {
  std::vector<task> out;
  if (a.nodes_.empty() || b.nodes_.empty()) return out;
  const bool one = &a == &b;
  struct pending {
    std::uint32_t m;
    std::uint32_t n;
  };
  // Depth first, left before right, so the order is fixed.
  std::vector<pending> stack{{0, 0}};
  while (!stack.empty()) {
    const pending at = stack.back();
    stack.pop_back();
    if (a.apart(at.m, b, at.n, within)) continue;
    const node& x = a.nodes_[at.m];
    const node& y = b.nodes_[at.n];
    const bool same = one && at.m == at.n;
    if ((a.size(at.m) <= grain && b.size(at.n) <= grain) || (x.left == 0 && y.left == 0)) {
      out.push_back({at.m, at.n});
    } else if (same) {
      stack.push_back({x.right, x.right});
      stack.push_back({x.left, x.right});
      stack.push_back({x.left, x.left});
    } else if (y.left == 0 || (x.left != 0 && a.size(at.m) >= b.size(at.n))) {
      stack.push_back({x.right, at.n});
      stack.push_back({x.left, at.n});
    } else {
      stack.push_back({at.m, y.right});
      stack.push_back({at.m, y.left});
    }
  }
  return out;
}

template class join_tree<float>;
template class join_tree<double>;

}  // namespace spectral::search
