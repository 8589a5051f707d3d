/*
 * Computes each graph's energy from its exact spectrum and gathers the energies into a tally of
 * counts, histogram bins, extreme groups and an optional full list. tally_energies reads the input
 * in batches, has energies_of work on each batch in parallel, and adds the results one by one on
 * the calling thread. A tally can be written as bytes and merged into another, which must have
 * been set up for the same question. Sorting is left until the answers are read out.
 */
#include "commands/energies.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "arithmetic/exact_spectrum.h"
#include "error.h"
#include "matrix.h"
#include "points/work_ranges.h"

namespace spectral::search {

namespace {

// More bins than this is a width too small to be meant.
constexpr std::int64_t most_bins = 100000000;

// The tally's order of graphs: by graph6 form or by position.
bool comes_before(const graph_energy& a, const graph_energy& b, bool by_name) {
  return by_name ? a.name < b.name : a.position < b.position;
}

void append_entries(spectral::layout::bytes& out, const std::vector<graph_energy>& entries) {
  spectral::layout::append_uint64(out, entries.size());
  for (const graph_energy& e : entries) append_graph_entry(out, {e.energy, e.position, e.number, e.name});
}

graph_energy energy_of_entry(const graph_entry& e) { return {e.value, e.place, e.number, std::string(e.name)}; }

}  // namespace

long double graph_energy_of(const graph& g, matrix_kind kind) {
  if (g.order == 0) return 0.0L;
  // The arrays have a fixed size, so g.order must not exceed max_order.
  std::int64_t ticks[max_order];
  exact_spectrum_ticks(g, kind, ticks);
  long double values[max_order];
  for (int p = 0; p < g.order; ++p) values[p] = tick_value(ticks[p]);
  // The trace, an exact small integer: 2m for L and Q, 0 for A, S and D
  // (matrix_element's diagonal is D's too: every d(v, v) is 0).
  std::int64_t trace = 0;
  for (int i = 0; i < g.order; ++i) trace += matrix_element(g, kind, i, i);
  return spectral::matrix::energy_about_mean(values, g.order, static_cast<long double>(trace));
}

energy_answers_asked energy_answers_of(const question& chosen, bool by_name) {
  energy_answers_asked asked;
  asked.top = chosen.top;
  asked.bottom = chosen.bottom;
  asked.width = chosen.distance;
  asked.list = chosen.list;
  asked.by_name = by_name;
  return asked;
}

// Graphs are tied only when their long double energies compare equal; no tolerance is applied.
// With K = 0 nothing is held, so trim can count on K being at least 1.
void extreme_energies::add(graph_energy e) {
  if (k_ == 0) return;
  groups_[e.energy].push_back(std::move(e));
  ++held_;
  trim();
}

// Drops the least extreme energy while the others hold K graphs without it.
void extreme_energies::trim() {
  for (;;) {
    const auto worst = largest_ ? groups_.begin() : std::prev(groups_.end());
    // Whole groups go or stay, so ties with the K-th are never split. For K = 3 and groups of 2, 1
    // and 1 graphs from most to least extreme, the last goes since 4 - 1 = 3 still suffices; the
    // next stays since 3 - 1 = 2 does not. A sole group stays too, as 0 is less than K, so the map
    // is never emptied.
    if (held_ - worst->second.size() < k_) return;
    held_ -= worst->second.size();
    groups_.erase(worst);
  }
}

std::vector<graph_energy> extreme_energies::in_order(bool by_name) const {
  std::vector<graph_energy> out;
  const auto add_group = [&](std::vector<graph_energy> group) {
    std::sort(group.begin(), group.end(),
              [&](const graph_energy& a, const graph_energy& b) { return comes_before(a, b, by_name); });
    for (graph_energy& e : group) out.push_back(std::move(e));
  };
  if (largest_) {
    // The map runs from least to greatest energy, so the largest are read backwards.
    for (auto g = groups_.rbegin(); g != groups_.rend(); ++g) add_group(g->second);
  } else {
    for (const auto& [energy, group] : groups_) add_group(group);
  }
  return out;
}

energy_tally::energy_tally(const energy_answers_asked& asked)
    : asked_(asked),
      largest_(static_cast<std::size_t>(asked.top), true),
      smallest_(static_cast<std::size_t>(asked.bottom), false) {}

// Bin k with edge(k) <= energy < edge(k + 1): the quotient's floor, then
// moved by the exact edges (the quotient is rounded).
void energy_tally::count(long double energy, std::uint64_t times) {
  // Written as a negation so that a NaN width also means no histogram.
  if (!(asked_.width > 0)) return;
  const long double guess = std::floor(energy / asked_.width);
  // The test comes before the cast to an integer, and its negated form also refuses an infinite or
  // NaN quotient, which could not be cast.
  if (!(guess < static_cast<long double>(most_bins))) {
    throw error::failure("a width that small makes more than 10^8 bins");
  }
  // For width 0.5 and energy 2.3 the quotient 4.6 gives bin 4, whose edges are 2.0 and 2.5. An
  // energy of exactly 2.5 belongs to bin 5, as the lower edge is inclusive.
  std::int64_t k = std::max<std::int64_t>(0, static_cast<std::int64_t>(guess));
  while (k > 0 && energy < edge(k)) --k;
  while (energy >= edge(k + 1)) ++k;
  if (static_cast<std::size_t>(k) >= bins_.size()) bins_.resize(static_cast<std::size_t>(k) + 1, 0);
  bins_[static_cast<std::size_t>(k)] += times;
}

void energy_tally::add(graph_energy e) {
  ++graphs_;
  count(e.energy, 1);
  // The first two calls take copies; only the last use of e may move it.
  if (asked_.top > 0) largest_.add(e);
  if (asked_.bottom > 0) smallest_.add(e);
  if (asked_.list) listed_.push_back(std::move(e));
}

spectral::layout::bytes energy_tally::bytes() const {
  spectral::layout::bytes out;
  spectral::layout::append_uint64(out, graphs_);
  spectral::layout::append_uint64(out, bins_.size());
  for (const std::uint64_t c : bins_) spectral::layout::append_uint64(out, c);
  append_entries(out, largest());
  append_entries(out, smallest());
  append_entries(out, listed_);
  return out;
}

// Reads the fields in the order bytes() writes them, so the two must change together. The width is
// not among the bytes: bins are added by index, which is right only if both tallies used the same
// one.
void energy_tally::merge(const spectral::layout::bytes& theirs) {
  graph_entry_reader read(theirs, "the energies of a part are cut short");
  graphs_ += read.count();
  const std::uint64_t bin_count = read.count();
  // Checked before the resize, so that a damaged count cannot ask for a huge allocation.
  if (bin_count > static_cast<std::uint64_t>(most_bins)) throw error::failure("the energies of a part hold too many bins");
  if (bins_.size() < bin_count) bins_.resize(static_cast<std::size_t>(bin_count), 0);
  for (std::uint64_t k = 0; k < bin_count; ++k) bins_[static_cast<std::size_t>(k)] += read.count();
  for (extreme_energies* extremes : {&largest_, &smallest_}) {
    // Any graph among the K most extreme of the union is also among those of its own part, so
    // adding the parts' kept graphs and trimming again loses nothing.
    for (std::uint64_t n = read.count(); n > 0; --n) extremes->add(energy_of_entry(read.entry()));
  }
  for (std::uint64_t n = read.count(); n > 0; --n) listed_.push_back(energy_of_entry(read.entry()));
  if (!read.at_end()) throw error::failure("the energies of a part run on past their end");
}

std::vector<graph_energy> energy_tally::listed() const {
  std::vector<graph_energy> out = listed_;
  const bool by_name = asked_.by_name;
  std::stable_sort(out.begin(), out.end(),
                   [&](const graph_energy& a, const graph_energy& b) { return comes_before(a, b, by_name); });
  return out;
}

std::vector<long double> energies_of(const std::vector<input_graph>& batch, matrix_kind kind, int threads) {
  std::vector<long double> found(batch.size());
  for_each_range(threads, batch.size(), 64, [&](std::size_t first, std::size_t last, int) {
    for (std::size_t k = first; k < last; ++k) {
      try {
        // Each thread writes only its own elements of found, so no lock is needed and batch order
        // is kept.
        found[k] = graph_energy_of(batch[k].g, kind);
      } catch (const std::exception& why) {
        // The failure is thrown again with the graph's number and line, which the spectrum code is
        // not given.
        throw graph_failure(batch[k].number, batch[k].line, why.what());
      }
    }
  });
  return found;
}

void tally_energies(graph_input& input, matrix_kind kind, int threads, bool named, const input_share& share,
                    energy_tally& tally) {
  constexpr std::size_t batch_size = 8192;
  std::vector<input_graph> batch;
  std::vector<std::uint64_t> positions;
  // batch and positions run in parallel and must be filled and cleared together.
  const auto add_batch = [&]() {
    const std::vector<long double> found = energies_of(batch, kind, threads);
    for (std::size_t k = 0; k < batch.size(); ++k) {
      tally.add({found[k], positions[k], batch[k].number, named ? graph6_name(batch[k].g) : std::string()});
    }
    batch.clear();
    positions.clear();
  };
  input_graph g;
  for (std::uint64_t place = 0; input.next(g); ++place) {
    // The place also advances past graphs that are not taken: with every = 3 and offset = 1 the
    // share takes places 1, 4, 7 and so on.
    if (!share.generated && place % share.every != share.offset) continue;
    batch.push_back(g);
    positions.push_back(share.generated ? 0 : place);
    if (batch.size() == batch_size) add_batch();
  }
  // Adds the graphs left over since the last full batch.
  add_batch();
}

void answer_energies(const question& chosen, graph_input& input, int threads, energy_sink& sink) {
  energy_tally tally(energy_answers_of(chosen, false));
  tally_energies(input, chosen.matrix, threads, chosen.names == naming::graph6, input_share{}, tally);
  sink.write(tally, chosen.input);
}

}  // namespace spectral::search
