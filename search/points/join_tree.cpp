#include "points/join_tree.h"

#include <algorithm>
#include <numeric>
#include <type_traits>

namespace spectral::search {

namespace {

// Points per leaf.
constexpr std::uint32_t leaf_size = 12;

}  // namespace

template <typename value>
join_tree<value>::join_tree(const search_points& points, std::vector<std::uint32_t> ids)
    : dimension_(points.dimension()), ids_(std::move(ids)) {
  const std::size_t count = ids_.size();
  const std::size_t dim = static_cast<std::size_t>(dimension_);
  values_.resize(count * dim);
  if constexpr (std::is_same_v<value, float>) {
    const float* rows = points.float_rows();
    for (std::size_t k = 0; k < count; ++k) {
      std::copy_n(rows + points.float_row_of(ids_[k]) * dim, dim, values_.data() + k * dim);
    }
  } else {
    for (std::size_t k = 0; k < count; ++k) points.row(ids_[k], values_.data() + k * dim);
  }
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0U);
  nodes_.reserve(count / leaf_size * 2 + 2);
  if (count > 0) build(0, static_cast<std::uint32_t>(count), order);
  // The points and their names in the order the leaves hold them: the
  // permutation applied in place, cycle by cycle (position k takes what
  // was at order[k]), so that the rows are held once.
  std::vector<bool> placed(count, false);
  std::vector<value> carried(dim);
  for (std::size_t start = 0; start < count; ++start) {
    if (placed[start]) continue;
    std::copy_n(values_.data() + start * dim, dim, carried.data());
    const std::uint32_t carried_id = ids_[start];
    std::size_t k = start;
    while (order[k] != start) {
      const std::size_t from = order[k];
      std::copy_n(values_.data() + from * dim, dim, values_.data() + k * dim);
      ids_[k] = ids_[from];
      placed[k] = true;
      k = from;
    }
    std::copy_n(carried.data(), dim, values_.data() + k * dim);
    ids_[k] = carried_id;
    placed[k] = true;
  }
}

// Builds the node of order[begin, end) (indices into values_, which is
// still in the input order) and returns its number.
template <typename value>
std::uint32_t join_tree<value>::build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order) {
  const std::uint32_t at = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back({begin, end, 0, 0});
  bounds_.resize(bounds_.size() + 2 * static_cast<std::size_t>(dimension_));
  value* lo = bounds_.data() + static_cast<std::size_t>(at) * 2 * dimension_;
  value* hi = lo + dimension_;
  const auto coordinate = [&](std::uint32_t k, int p) {
    return values_[static_cast<std::size_t>(k) * dimension_ + p];
  };
  for (int p = 0; p < dimension_; ++p) {
    lo[p] = hi[p] = coordinate(order[begin], p);
    for (std::uint32_t k = begin + 1; k < end; ++k) {
      lo[p] = std::min(lo[p], coordinate(order[k], p));
      hi[p] = std::max(hi[p], coordinate(order[k], p));
    }
  }
  if (end - begin <= leaf_size) return at;
  // The widths in double, as for double rows: the same split either way.
  const auto width = [&](int p) { return static_cast<double>(hi[p]) - static_cast<double>(lo[p]); };
  int widest = 0;
  for (int p = 1; p < dimension_; ++p) {
    if (width(p) > width(widest)) widest = p;
  }
  if (!(hi[widest] > lo[widest])) return at;  // all points equal: one leaf
  const std::uint32_t middle = begin + (end - begin) / 2;
  std::nth_element(order.begin() + begin, order.begin() + middle, order.begin() + end,
                   [&](std::uint32_t x, std::uint32_t y) { return coordinate(x, widest) < coordinate(y, widest); });
  const std::uint32_t left = build(begin, middle, order);
  const std::uint32_t right = build(middle, end, order);
  nodes_[at].left = left;
  nodes_[at].right = right;
  return at;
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
