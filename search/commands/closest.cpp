#include "commands/closest.h"

#include <algorithm>

#include "arithmetic/canonical_form.h"
#include "arithmetic/exact_spectrum.h"

namespace spectral::search {

namespace {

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
  if (!(d > floor_) || d > worst_) return;
  // Only a cospectral candidate can be the query itself.
  if (d == 0) {
    if (form_.empty()) form_ = canonical_form(query_);
    if (canonical_form(candidate) == form_) return;
  }
  kept_.push_back({d, place, number, candidate});
  if (kept_.size() >= 4 * k_ + 64) prune();
}

// Keeps the K nearest and those as near as the K-th; later candidates
// further than it can never be among the answer.
void closest_finder::prune() {
  if (kept_.size() <= k_) return;
  std::nth_element(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(k_ - 1), kept_.end(), nearer);
  worst_ = kept_[k_ - 1].distance;
  kept_.erase(std::remove_if(kept_.begin(), kept_.end(), [&](const close_graph& c) { return c.distance > worst_; }),
              kept_.end());
}

std::vector<close_graph> closest_finder::found() {
  prune();
  std::sort(kept_.begin(), kept_.end(), nearer);
  return std::move(kept_);
}

}  // namespace spectral::search
