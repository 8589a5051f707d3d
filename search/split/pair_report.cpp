#include "split/pair_report.h"

#include <algorithm>
#include <limits>

#include "commands/below.h"
#include "error.h"
#include "parts/canonical_order.h"
#include "points/kd_index.h"
#include "points/spectra_table.h"
#include "split/label_bytes.h"
#include "split/pairs_on_every_rank.h"

namespace spectral::search {

void append_sent_pair(spectral::layout::bytes& out, const labelled_pair& p) {
  spectral::layout::append_extended(out, p.distance);
  append_label(out, p.first);
  append_label(out, p.second);
}

std::vector<labelled_pair> read_sent_pairs(const spectral::layout::bytes& in) {
  std::vector<labelled_pair> pairs;
  for (std::size_t at = 0; at < in.size();) {
    if (in.size() < at + sent_pair_bytes::first_offset) throw spectral::error::failure("a pair cut short between ranks");
    labelled_pair p;
    p.distance = spectral::layout::get_extended(in.data() + at + sent_pair_bytes::distance_offset);
    at = read_label(in, at + sent_pair_bytes::first_offset, p.first);
    at = read_label(in, at, p.second);
    pairs.push_back(p);
  }
  return pairs;
}

void add_split_pairs(const run_request& chosen, const std::vector<records::record>& graphs,
                     const std::vector<table_pair>& pairs, spectral::layout::bytes& sent) {
  if (chosen.count_only) return;
  for (const table_pair& p : pairs) {
    append_sent_pair(sent, {p.distance, label_of(graphs[p.first]), label_of(graphs[p.second])});
  }
}

void report_split_pairs(const run_request& chosen, const std::vector<records::record>& graphs,
                        const std::vector<table_pair>& pairs, const cluster& ranks, pair_sink& sink) {
  spectral::layout::bytes sent;
  add_split_pairs(chosen, graphs, pairs, sent);
  write_split_pairs(chosen, pairs.size(), sent, std::numeric_limits<std::uint64_t>::max(), ranks, sink);
}

void report_pairs_below(const run_request& chosen, const std::vector<byte_buffer>& received,
                        const std::function<bool(const records::record&)>& owns_first, const cluster& ranks,
                        pair_sink& sink) {
  std::vector<records::record> graphs = records::all_records(received, "an exchange");
  const bool from_geng = chosen.geng_order > 0;
  std::stable_sort(graphs.begin(), graphs.end(), canonical_order{from_geng});
  graph_names unused(false);
  const spectra_table table = table_of(graphs, from_geng, unused);
  pair_filter wanted;
  if (owns_first) wanted = [&](std::uint32_t i, std::uint32_t) { return owns_first(graphs[i]); };
  if (chosen.count_only) {
    // Counted over the groups of equal spectra, holding no pair.
    const std::uint64_t count = count_below(table, below_bound(chosen.distance), chosen.threads, wanted);
    write_split_pairs(chosen, count, {}, std::numeric_limits<std::uint64_t>::max(), ranks, sink);
    return;
  }
  const kd_index index(table);
  const std::vector<table_pair> pairs =
      pairs_below(table, index, below_bound(chosen.distance), chosen.threads, whole_work, wanted);
  report_split_pairs(chosen, graphs, pairs, ranks, sink);
}

void write_split_pairs(const run_request& chosen, std::uint64_t count, const spectral::layout::bytes& sent,
                       std::uint64_t most, const cluster& ranks, pair_sink& sink) {
  if (chosen.count_only) {
    const std::uint64_t total = sum_over_ranks(ranks, {count})[0];
    if (ranks.is_root()) sink.count(total);
    return;
  }
  const std::vector<byte_buffer> all = ranks.gather(sent);
  if (!ranks.is_root()) return;
  std::vector<labelled_pair> found;
  for (const byte_buffer& theirs : all) {
    const std::vector<labelled_pair> pairs = read_sent_pairs(theirs);
    found.insert(found.end(), pairs.begin(), pairs.end());
  }
  std::sort(found.begin(), found.end(), pair_order{chosen.geng_order > 0});
  if (found.size() > most) found.resize(static_cast<std::size_t>(most));
  for (const labelled_pair& p : found) sink.pair(p);
}

}  // namespace spectral::search
