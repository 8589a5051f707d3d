/*
 * Finds the graphs that share a query's characteristic polynomial without being isomorphic to it.
 * A candidate meets tests of rising cost: an integer screen, the polynomial key, then the
 * canonical form, each reached only when the one before agrees. Candidates come from geng runs
 * shared between queries or from a given list, divided over the ranks, whose answers are joined on
 * rank 0. In a finder_group every add must precede the first consider, and finish comes last,
 * because it moves the results out.
 */
#include "commands/mates.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

#include "arithmetic/canonical_form.h"
#include "arithmetic/char_poly.h"

namespace spectral::search {

namespace {

// Grows the set of vertices reached from vertex 0, one bit each, until a sweep adds none. On the
// path 0-1-2 the first sweep takes 001 to 011 and 111, the second changes nothing, and 3 bits
// equal the order. The graph without vertices counts as not connected.
bool connected(const graph& g) {
  if (g.order == 0) return false;
  std::uint64_t reached = 1;
  for (std::uint64_t last = 0; reached != last;) {
    last = reached;
    for (int v = 0; v < g.order; ++v) {
      if ((reached >> v & 1U) != 0) reached |= g.rows[v];
    }
  }
  return __builtin_popcountll(reached) == g.order;
}

void sort_once(std::vector<std::string>& forms) {
  std::sort(forms.begin(), forms.end());
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
}

// What a candidate is compared with: one query's screen, polynomial key
// and canonical form, and the mates found so far.
struct waiting_query {
  std::int64_t screen;
  std::vector<unsigned char> key;
  std::string form;
  mates_found found;
};

// The queries that share one run of geng (or one --among file), by matrix
// and screen: a candidate's screen is computed once for each matrix, and
// its key and canonical form once each at most, however many queries it
// meets.
class finder_group {
 public:
  // The three vectors run in parallel by position, which is what by_kind_ stores; index is the
  // query's place in the caller's list and is used again only in finish.
  void add(std::size_t index, const mates_query& query) {
    waiting_query w{mate_screen(query.g, query.kind), {}, canonical_form(query.g), {}};
    append_poly_key(query.g, query.kind, w.key);
    queries_.push_back(std::move(w));
    indices_.push_back(index);
    orders_.push_back(query.g.order);
    by_kind_[query.kind].emplace(queries_.back().screen, queries_.size() - 1);
  }

  void consider(const graph& candidate) {
    // Counted before any test, so the total includes candidates that the screen rejects.
    ++of_order_[candidate.order];
    std::string form;  // computed for the first query with the candidate's polynomial
    for (auto& [kind, by_screen] : by_kind_) {
      const auto [first, last] = by_screen.equal_range(mate_screen(candidate, kind));
      if (first == last) continue;
      // The buffer is shared by all calls, and mates are appended without a lock, so one group
      // must not consider two candidates at once.
      key_.clear();
      append_poly_key(candidate, kind, key_);
      for (auto at = first; at != last; ++at) {
        waiting_query& q = queries_[at->second];
        // The screen does not settle the order: for Seidel it is 0 for every graph, so queries of
        // all orders meet here.
        if (orders_[at->second] != candidate.order || q.key != key_) continue;
        if (form.empty()) form = canonical_form(candidate);
        if (form != q.form) q.found.mates.push_back(form);
      }
    }
  }

  void finish(std::vector<mates_found>& found) {
    for (std::size_t k = 0; k < queries_.size(); ++k) {
      mates_found& f = found[indices_[k]];
      // The move overwrites the whole entry, so the count must be set after it. An order that no
      // candidate had counts 0.
      f = std::move(queries_[k].found);
      f.candidates = of_order_[orders_[k]];
      sort_once(f.mates);
    }
  }

 private:
  std::vector<waiting_query> queries_;
  std::vector<std::size_t> indices_;
  std::vector<int> orders_;
  std::map<matrix_kind, std::unordered_multimap<std::int64_t, std::size_t>> by_kind_;
  std::map<int, std::uint64_t> of_order_;  // the candidates met, by order
  std::vector<unsigned char> key_;
};

// All ranks must come here with answers to the same queries in the same order, for the bytes carry
// neither the number of queries nor their names. A single rank returns its list as it is, already
// sorted by finish.
std::vector<mates_found> on_rank_zero(std::vector<mates_found> mine, const cluster& ranks) {
  if (ranks.size() == 1) return mine;
  const std::vector<byte_buffer> parts = ranks.gather(mates_bytes(mine));
  return ranks.is_root() ? joined_mates(parts, mine.size()) : std::vector<mates_found>{};
}

}  // namespace

geng_request mate_candidates(const graph& g, matrix_kind kind, int k, int m) {
  geng_request request;
  request.order = g.order;
  request.k = k;
  request.m = m;
  // Seidel leaves the request's edges at their default, so its queries fall in a different group
  // from those with a fixed edge count.
  if (kind != matrix_kind::seidel) request.edges = g.edge_count();
  // One component exactly when 0 is a simple eigenvalue of L.
  request.connected = kind == matrix_kind::laplacian && connected(g);
  return request;
}

std::int64_t mate_screen(const graph& g, matrix_kind kind) {
  // Seidel switching keeps S's spectrum and changes the edge count: no
  // screen but the key.
  if (kind == matrix_kind::seidel) return 0;
  std::int64_t sum = 0;
  if (kind == matrix_kind::adjacency) {
    // Each triangle counted once from each of its three edges.
    for (int i = 0; i < g.order; ++i) {
      // Clears bits 0 to i, so each edge is visited from its lower end only: for i = 1 the row
      // 1101 becomes 1100. A shift by 64 is undefined, hence the test for the last bit.
      const std::uint64_t later = i + 1 < 64 ? g.rows[i] >> (i + 1) << (i + 1) : 0;
      for (std::uint64_t js = later; js != 0; js &= js - 1) {
        sum += __builtin_popcountll(g.rows[i] & g.rows[__builtin_ctzll(js)]);
      }
    }
  } else if (kind != matrix_kind::seidel) {
    for (int i = 0; i < g.order; ++i) sum += std::int64_t{g.degree(i)} * g.degree(i);
  }
  // Both parts stay below 10^6 for 62 vertices (C(62,3) triangles, 62 * 61^2).
  return sum + g.edge_count() * std::int64_t{1000000};
}

std::vector<mates_found> mates_from_geng(const std::vector<mates_query>& queries, const cluster& ranks) {
  std::map<std::tuple<int, int, bool>, finder_group> groups;
  for (std::size_t k = 0; k < queries.size(); ++k) {
    // Only the order, edges and connected fields form the key, so the share 0 of 1 is a filler;
    // the real share is set from the ranks below. A and Q queries of equal order and edge count
    // use one run, while a connected L query has a run of its own kind.
    const geng_request r = mate_candidates(queries[k].g, queries[k].kind, 0, 1);
    groups[{r.order, r.edges, r.connected}].add(k, queries[k]);
  }
  std::vector<mates_found> found(queries.size());
  for (auto& [shared, group] : groups) {
    geng_source candidates(
        geng_request{std::get<0>(shared), std::get<1>(shared), std::get<2>(shared), ranks.rank(), ranks.size()});
    for (input_graph next; candidates.next(next);) group.consider(next.g);
    group.finish(found);
  }
  return on_rank_zero(std::move(found), ranks);
}

std::vector<mates_found> mates_among(const std::vector<mates_query>& queries, const std::vector<graph>& candidates,
                                     const cluster& ranks) {
  // One group serves every order, as the counts are kept by order and consider compares orders
  // itself.
  finder_group all;
  for (std::size_t k = 0; k < queries.size(); ++k) all.add(k, queries[k]);
  // With 3 ranks, rank 1 takes candidates 1, 4, 7 and so on, so no candidate is counted twice when
  // the counts are summed.
  for (std::size_t k = static_cast<std::size_t>(ranks.rank()); k < candidates.size(); k += ranks.size()) {
    all.consider(candidates[k]);
  }
  std::vector<mates_found> found(queries.size());
  all.finish(found);
  return on_rank_zero(std::move(found), ranks);
}

byte_buffer mates_bytes(const std::vector<mates_found>& found) {
  byte_buffer out;
  for (const mates_found& f : found) {
    layout::append_uint64(out, f.candidates);
    layout::append_uint64(out, f.mates.size());
    for (const std::string& form : f.mates) {
      layout::append_text(out, form);
      // A graph6 form uses only printable characters, so a newline cannot occur inside one.
      out.push_back('\n');
    }
  }
  return out;
}

std::vector<mates_found> joined_mates(const std::vector<byte_buffer>& parts, std::size_t queries) {
  // The number of queries must be the one used by the senders; each part is read with its own
  // cursor, 16 bytes of counts and then the forms.
  std::vector<mates_found> all(queries);
  for (const byte_buffer& part : parts) {
    std::size_t at = 0;
    for (mates_found& f : all) {
      if (part.size() < at + 16) throw error::failure("a rank's mates were cut short");
      f.candidates += layout::get_uint64(part.data() + at);
      const std::uint64_t mates = layout::get_uint64(part.data() + at + 8);
      at += 16;
      for (std::uint64_t m = 0; m < mates; ++m) {
        const auto end = std::find(part.begin() + static_cast<std::ptrdiff_t>(at), part.end(), '\n');
        if (end == part.end()) throw error::failure("a rank's mates were cut short");
        f.mates.emplace_back(part.begin() + static_cast<std::ptrdiff_t>(at), end);
        at = static_cast<std::size_t>(end - part.begin()) + 1;
      }
    }
  }
  // Each part is sorted by itself, and copies of one graph may have been met on different ranks,
  // so the joined lists need sorting and thinning again.
  for (mates_found& f : all) sort_once(f.mates);
  return all;
}

}  // namespace spectral::search
