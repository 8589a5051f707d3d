/*
 * Finds each query's nearest graphs by streaming candidates past one closest_finder per query. A
 * candidate's spectrum is computed once and offered to all finders; each keeps a list that is
 * pruned in batches and a cutoff distance that never grows. Every rank counts all candidates but
 * computes only its own share, so the places that settle equal distances agree between ranks. With
 * several ranks the answers travel as bytes to the root, which joins them under the same rule of K
 * and ties.
 */
#include "commands/closest.h"

#include <algorithm>
#include <string>

#include "arithmetic/canonical_form.h"
#include "arithmetic/exact_spectrum.h"
#include "commands/graph_entry_bytes.h"
#include "error.h"
#include "input/graph_counts.h"
#include "input/geng_source.h"
#include "progress.h"

namespace spectral::search {

namespace {

// Places differ between the candidates of one query, so this order has no ties and the answer does
// not depend on how the sort treats equals.
bool nearer(const close_graph& a, const close_graph& b) {
  return a.distance < b.distance || (a.distance == b.distance && a.candidate < b.candidate);
}

}  // namespace

closest_finder::closest_finder(const graph& query, matrix_kind kind, std::uint64_t k, long double floor)
    : query_(query), k_(k), floor_(floor), ticks_(static_cast<std::size_t>(query.order)) {
  exact_spectrum_ticks(query, kind, ticks_.data());
}

void closest_finder::consider(const graph& candidate, std::int64_t number, const std::int64_t* ticks,
                              std::uint64_t place) {
  if (candidate.order != query_.order) return;
  const long double d = exact_distance(ticks_.data(), ticks, query_.order);
  // A candidate exactly at worst_ passes, since ties with the K-th belong to the answer. Until the
  // first real cut worst_ is infinite and turns nothing away.
  if (!(d > floor_) || d > worst_) return;
  // Only a cospectral candidate can be the query itself.
  if (d == 0) {
    if (form_.empty()) form_ = canonical_form(query_);
    // Equal spectra do not make two graphs isomorphic: a cospectral candidate with another
    // canonical form stays, at distance 0.
    if (canonical_form(candidate) == form_) return;
  }
  kept_.push_back({d, place, number, candidate});
  // Pruning costs a pass over the list, so it waits until enough has gathered: for K = 1 at 68
  // entries, for K = 10 at 104.
  if (kept_.size() >= 4 * k_ + 64) prune();
}

// Keeps the K nearest and those as near as the K-th; later candidates
// further than it can never be among the answer.
void closest_finder::prune() {
  if (kept_.size() <= k_) return;
  // Puts the K-th nearest at index k_ - 1 without sorting the rest. K must be at least 1, or that
  // index wraps round.
  std::nth_element(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(k_ - 1), kept_.end(), nearer);
  worst_ = kept_[k_ - 1].distance;
  kept_.erase(std::remove_if(kept_.begin(), kept_.end(), [&](const close_graph& c) { return c.distance > worst_; }),
              kept_.end());
}

// Cuts what has gathered since the last prune, then moves the list out, so it is to be called
// once, after the last candidate.
std::vector<close_graph> closest_finder::found() {
  prune();
  std::sort(kept_.begin(), kept_.end(), nearer);
  return std::move(kept_);
}

namespace {

// Each candidate's spectrum once, for every query of its order: this
// rank's share of them.
void meet_candidates(graph_input& candidates, std::vector<closest_finder>& finders, matrix_kind kind,
                     const cluster& ranks, spectral::console::progress_meter& shown) {
  std::vector<std::int64_t> ticks(max_order);
  const auto every = static_cast<std::uint64_t>(ranks.size());
  const auto mine = static_cast<std::uint64_t>(ranks.rank());
  std::uint64_t place = 0;
  for (input_graph c; candidates.next(c); ++place) {
    shown.update(place);
    // Skipping still advances place, as the increment sits in the loop's head; were only this
    // rank's candidates counted, places would clash between ranks.
    if (place % every != mine) continue;
    bool wanted = false;
    for (const closest_finder& f : finders) wanted = wanted || f.order() == c.g.order;
    if (!wanted) continue;
    exact_spectrum_ticks(c.g, kind, ticks.data());
    for (closest_finder& f : finders) f.consider(c.g, c.number, ticks.data(), place);
  }
}

}  // namespace

std::vector<std::vector<close_graph>> find_closest(const std::vector<graph>& queries, const closest_question& asked,
                                                   graph_input* among, const cluster& ranks) {
  std::vector<closest_finder> finders;
  for (const graph& g : queries) finders.emplace_back(g, asked.kind, asked.k, asked.floor);
  if (among != nullptr) {
    spectral::console::progress_meter shown(asked.progress, "candidates", 0);
    meet_candidates(*among, finders, asked.kind, ranks, shown);
  } else {
    std::vector<int> orders;
    for (const graph& g : queries) orders.push_back(g.order);
    std::sort(orders.begin(), orders.end());
    // Queries of equal order share one run of geng; unique drops only neighbours, hence the sort
    // before it.
    orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
    for (const int n : orders) {
      graph_input candidates(std::make_unique<geng_source>(n, 0, 1));
      spectral::console::progress_meter shown(asked.progress, "candidates on " + std::to_string(n) + " vertices",
                                              graphs_on(n, false));
      // Places start again from 0 for each order, which mixes nothing up: a finder takes
      // candidates of its own order only.
      meet_candidates(candidates, finders, asked.kind, ranks, shown);
    }
  }
  std::vector<std::vector<close_graph>> found;
  for (closest_finder& f : finders) found.push_back(f.found());
  if (ranks.size() == 1) return found;
  // Every rank must reach the gather, so the others leave only after it.
  const std::vector<byte_buffer> parts = ranks.gather(closest_answer_bytes(found));
  if (!ranks.is_root()) return {};
  return joined_closest(parts, queries.size(), asked.k);
}

std::vector<close_graph> nearest_of(std::vector<close_graph> all, std::uint64_t k) {
  std::sort(all.begin(), all.end(), nearer);
  if (all.size() > k) {
    const long double worst = all[k - 1].distance;
    // Runs on over the ties: distances 1, 2, 2, 3 with K = 2 give worst = 2 and end = 3, so three
    // graphs stay.
    std::size_t end = k;
    while (end < all.size() && all[end].distance == worst) ++end;
    all.resize(end);
  }
  return all;
}

byte_buffer closest_answer_bytes(const std::vector<std::vector<close_graph>>& found) {
  byte_buffer out;
  for (const std::vector<close_graph>& answer : found) {
    layout::append_uint64(out, answer.size());
    for (const close_graph& c : answer) {
      const std::string name = graph6::encode(c.g);
      append_graph_entry(out, {c.distance, c.candidate, c.number, name});
    }
  }
  return out;
}

namespace {

close_graph close_graph_of(const graph_entry& e) {
  close_graph c{e.value, e.place, e.number, {}};
  if (graph6::decode_line(e.name, c.g).status != graph6::decode_status::graph) {
    throw error::failure("a rank's nearest graphs hold a graph that is not graph6");
  }
  return c;
}

}  // namespace

std::vector<std::vector<close_graph>> joined_closest(const std::vector<byte_buffer>& parts, std::size_t queries,
                                                     std::uint64_t k) {
  // The bytes carry no query number: a list belongs to a query by its position alone, so every
  // rank must write its answers in the same query order.
  std::vector<std::vector<close_graph>> all(queries);
  for (const byte_buffer& part : parts) {
    graph_entry_reader read(part, "a rank's nearest graphs were cut short");
    for (std::vector<close_graph>& answer : all) {
      for (std::uint64_t n = read.count(); n > 0; --n) answer.push_back(close_graph_of(read.entry()));
    }
    // Bytes left over mean that the part does not hold one list per query, so the answers read
    // from it cannot be relied on.
    if (!read.at_end()) throw error::failure("a rank's nearest graphs run on past their end");
  }
  for (std::vector<close_graph>& answer : all) answer = nearest_of(std::move(answer), k);
  return all;
}

}  // namespace spectral::search
