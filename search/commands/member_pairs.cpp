#include "commands/member_pairs.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace spectral::search {

namespace {

// The order of pairs of graphs of one distance (pair_order.h, by number):
// f < s and f' < s' by place, compared on (number f, number s, f, s).
struct same_distance_order {
  const graph_names& names;
  bool before(std::uint32_t f, std::uint32_t s, std::uint32_t g, std::uint32_t t) const {
    const std::int64_t nf = names.number(f);
    const std::int64_t ng = names.number(g);
    if (nf != ng) return nf < ng;
    const std::int64_t ns = names.number(s);
    const std::int64_t nt = names.number(t);
    if (ns != nt) return ns < nt;
    return f != g ? f < g : s < t;
  }
  // Graphs by (number, place): the order of the second graphs of pairs
  // with one first graph.
  bool before(std::uint32_t a, std::uint32_t b) const {
    const std::int64_t na = names.number(a);
    const std::int64_t nb = names.number(b);
    return na != nb ? na < nb : a < b;
  }
};

// A stream of pairs of one distance in the order of pairs.
class pair_stream {
 public:
  virtual ~pair_stream() = default;
  virtual bool empty() const = 0;
  virtual table_pair head() const = 0;
  virtual void pop() = 0;
};

// Pairs of single graphs, sorted.
class sorted_stream : public pair_stream {
 public:
  sorted_stream(const table_pair* first, const table_pair* last) : at_(first), end_(last) {}
  bool empty() const override { return at_ == end_; }
  table_pair head() const override { return *at_; }
  void pop() override { ++at_; }

 private:
  const table_pair* at_;
  const table_pair* end_;
};

// The member pairs of two groups a and b at one distance (of one group a,
// when b is a), each group's members by (number, place).  A pair's first
// graph f is its earlier by place; the pairs with one f, by their second
// graph s in (number, place) order, are a row.  Rows are taken in the
// order of their f's numbers, and a heap holds the rows whose f has the
// least number yet open: every pair of a row not yet taken comes after
// them.  So the heap holds the rows of one number, and one row when
// numbers are places.
class group_stream : public pair_stream {
 public:
  group_stream(const same_distance_order& order, const std::uint32_t* a, std::size_t na, const std::uint32_t* b,
               std::size_t nb, long double distance)
      : order_(order), a_(a), na_(na), b_(b), nb_(nb), own_(a == b), distance_(distance) {
    fill();
  }
  bool empty() const override { return rows_.empty(); }
  table_pair head() const override { return {rows_.front().f, rows_.front().second(), distance_}; }
  void pop() override {
    std::pop_heap(rows_.begin(), rows_.end(), later_);
    row& r = rows_.back();
    ++r.at;
    if (settle(r)) {
      std::push_heap(rows_.begin(), rows_.end(), later_);
    } else {
      rows_.pop_back();
    }
    fill();
  }

 private:
  struct row {
    std::uint32_t f;
    const std::uint32_t* partners;
    std::size_t count;
    std::size_t at;
    std::uint32_t second() const { return partners[at]; }
  };
  struct later {
    const same_distance_order* order;
    bool operator()(const row& x, const row& y) const {
      return order->before(y.f, y.second(), x.f, x.second());
    }
  };

  // Moves the row past partners that come before its f by place (their
  // pair is the partner's row's); whether one is left.
  static bool settle(row& r) {
    while (r.at < r.count && r.partners[r.at] <= r.f) ++r.at;
    return r.at < r.count;
  }

  // The next row's f, from a or from b (false: none left).
  bool next_f(std::uint32_t& f, bool& from_a) const {
    const bool a_left = ia_ < na_;
    const bool b_left = !own_ && ib_ < nb_;
    if (!a_left && !b_left) return false;
    from_a = a_left && (!b_left || order_.before(a_[ia_], b_[ib_]));
    f = from_a ? a_[ia_] : b_[ib_];
    return true;
  }

  void fill() {
    std::uint32_t f = 0;
    bool from_a = true;
    while (next_f(f, from_a)) {
      if (!rows_.empty() && order_.names.number(f) > order_.names.number(rows_.front().f)) return;
      row r = from_a ? row{f, b_, nb_, 0} : row{f, a_, na_, 0};
      from_a ? ++ia_ : ++ib_;
      if (!settle(r)) continue;
      rows_.push_back(r);
      std::push_heap(rows_.begin(), rows_.end(), later_);
    }
  }

  const same_distance_order& order_;
  const std::uint32_t* a_;
  std::size_t na_;
  const std::uint32_t* b_;
  std::size_t nb_;
  bool own_;
  long double distance_;
  std::size_t ia_ = 0;
  std::size_t ib_ = 0;
  std::vector<row> rows_;
  later later_{&order_};
};

// Every group's members by (number, place), group after group.
class members_by_number {
 public:
  members_by_number(const equal_spectra& groups, const same_distance_order& order) : groups_(groups) {
    sorted_.assign(groups.members(0), groups.members(0) + groups.graphs());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (groups.group_size(g) < 2) continue;
      std::uint32_t* first = sorted_.data() + (groups.members(g) - groups.members(0));
      std::sort(first, first + groups.group_size(g),
                [&](std::uint32_t x, std::uint32_t y) { return order.before(x, y); });
    }
  }
  const std::uint32_t* of(std::size_t group) const {
    return sorted_.data() + (groups_.members(group) - groups_.members(0));
  }

 private:
  const equal_spectra& groups_;
  std::vector<std::uint32_t> sorted_;
};

// The streams of one distance to emit, merged; returns how many remain.
std::uint64_t merge_level(std::vector<std::unique_ptr<pair_stream>>& streams, const same_distance_order& order,
                          std::uint64_t most, const std::function<void(const table_pair&)>& emit) {
  const auto later = [&](const pair_stream* x, const pair_stream* y) {
    const table_pair a = x->head();
    const table_pair b = y->head();
    return order.before(b.first, b.second, a.first, a.second);
  };
  std::vector<pair_stream*> heap;
  for (const std::unique_ptr<pair_stream>& s : streams) {
    if (!s->empty()) heap.push_back(s.get());
  }
  std::make_heap(heap.begin(), heap.end(), later);
  while (most > 0 && !heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    pair_stream* s = heap.back();
    emit(s->head());
    --most;
    s->pop();
    if (s->empty()) {
      heap.pop_back();
    } else {
      std::push_heap(heap.begin(), heap.end(), later);
    }
  }
  return most;
}

}  // namespace

void expand_pairs(const equal_spectra& groups, std::vector<table_pair> group_pairs, bool with_groups,
                  const graph_names& names, std::uint64_t most, const std::function<void(const table_pair&)>& emit) {
  if (groups.graphs() == 0) return;
  const same_distance_order order{names};
  // Pairs of single graphs as pairs of the table's graphs, sorted; the
  // others by distance.
  std::vector<table_pair> single;
  std::size_t kept = 0;
  for (const table_pair& p : group_pairs) {
    if (member_weight(groups, p) == 1) {
      single.push_back({groups.representative(p.first), groups.representative(p.second), p.distance});
    } else {
      group_pairs[kept++] = p;
    }
  }
  group_pairs.resize(kept);
  sort_pairs(single, names);
  std::sort(group_pairs.begin(), group_pairs.end(),
            [](const table_pair& a, const table_pair& b) { return a.distance < b.distance; });
  const bool any_groups = with_groups && groups.grouped();
  const members_by_number sorted(groups, order);
  std::size_t is = 0;
  std::size_t ig = 0;
  bool groups_left = any_groups;
  while (most > 0 && (is < single.size() || ig < group_pairs.size() || groups_left)) {
    long double level = groups_left ? 0.0L : std::numeric_limits<long double>::infinity();
    if (is < single.size()) level = std::min(level, single[is].distance);
    if (ig < group_pairs.size()) level = std::min(level, group_pairs[ig].distance);
    std::size_t es = is;
    while (es < single.size() && single[es].distance == level) ++es;
    std::vector<std::unique_ptr<pair_stream>> streams;
    if (es > is) streams.push_back(std::make_unique<sorted_stream>(single.data() + is, single.data() + es));
    for (; ig < group_pairs.size() && group_pairs[ig].distance == level; ++ig) {
      const table_pair& p = group_pairs[ig];
      streams.push_back(std::make_unique<group_stream>(order, sorted.of(p.first), groups.group_size(p.first),
                                                       sorted.of(p.second), groups.group_size(p.second), level));
    }
    if (groups_left && level == 0) {
      for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups.group_size(g) < 2) continue;
        streams.push_back(std::make_unique<group_stream>(order, sorted.of(g), groups.group_size(g), sorted.of(g),
                                                         groups.group_size(g), level));
      }
      groups_left = false;
    }
    is = es;
    most = merge_level(streams, order, most, emit);
  }
}

void keep_first(std::vector<table_pair>& group_pairs, const equal_spectra& groups, std::uint64_t before,
                std::uint64_t k) {
  std::sort(group_pairs.begin(), group_pairs.end(),
            [](const table_pair& a, const table_pair& b) { return a.distance < b.distance; });
  std::uint64_t taken = before;
  std::size_t at = 0;
  while (at < group_pairs.size() && taken < k) taken += member_weight(groups, group_pairs[at++]);
  if (taken < k) return;
  // Keep the ties of the last pair taken (all of them, with k reached
  // before any pair).
  const long double last = at == 0 ? 0.0L : group_pairs[at - 1].distance;
  while (at < group_pairs.size() && group_pairs[at].distance <= last) ++at;
  group_pairs.resize(at);
}

}  // namespace spectral::search
