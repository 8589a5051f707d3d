/*
 * Brings each rank's pairs to rank 0 and writes them there in one order, by two routes. A below
 * listing goes from the table search into sorted runs, which the ranks stream to rank 0 in rounds;
 * other pairs are gathered at once, sorted and cut, and counts are only summed. Both routes share
 * one byte form, and pairs read from it point into its buffer, which must outlive them. The
 * exchanges are collective, so every rank has to reach them in the same sequence.
 */
#include "split/pair_report.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "commands/below.h"
#include "error.h"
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

std::size_t read_sent_pair(const spectral::layout::bytes& in, std::size_t at, labelled_pair& p) {
  if (in.size() < at + sent_pair_bytes::first_offset) throw spectral::error::failure("a pair cut short between ranks");
  p.distance = spectral::layout::get_extended(in.data() + at + sent_pair_bytes::distance_offset);
  at = read_label(in, at + sent_pair_bytes::first_offset, p.first);
  return read_label(in, at, p.second);
}

// A label's length is known only from its own bytes, so this steps over the distance and then each
// label in turn. On 0 the reader of a run refills its window and tries the same pair again.
std::size_t whole_sent_pair(const unsigned char* p, std::size_t available) {
  std::size_t size = sent_pair_bytes::first_offset;
  for (int label = 0; label < 2; ++label) {
    // Tested before the unsigned subtraction below: with 10 bytes available, 10 - 16 would wrap to
    // a huge count.
    if (available < size) return 0;
    const std::size_t taken = whole_label(p + size, available - size);
    if (taken == 0) return 0;
    size += taken;
  }
  return size;
}

std::vector<labelled_pair> read_sent_pairs(const spectral::layout::bytes& in, std::size_t expected) {
  std::vector<labelled_pair> pairs;
  // Only a reservation: the loop runs to the end of the bytes whatever was expected.
  pairs.reserve(expected);
  for (std::size_t at = 0; at < in.size();) {
    labelled_pair p;
    at = read_sent_pair(in, at, p);
    pairs.push_back(p);
  }
  return pairs;
}

pair_runs runs_for(const run_request& chosen, const listing_spill& spill) {
  return pair_runs(chosen.threads, pair_run_sizes::within(chosen.memory_bytes), spill.dir, chosen.geng_order > 0);
}

void add_split_pairs(const run_request& chosen, const std::vector<records::record>& graphs,
                     const std::vector<table_pair>& pairs, spectral::layout::bytes& sent) {
  // write_split_pairs then uses the count alone and does not read sent.
  if (chosen.count_only) return;
  for (const table_pair& p : pairs) {
    append_sent_pair(sent, {p.distance, label_of(graphs[p.first]), label_of(graphs[p.second])});
  }
}

void report_pairs_below(const run_request& chosen, std::vector<byte_buffer> received,
                        const std::function<bool(const records::record&)>& owns_first, const cluster& ranks,
                        const listing_spill& spill, pair_sink& sink) {
  const long double bound = below_bound(chosen.distance);
  const long double floor = floor_of(chosen);
  const bool from_geng = chosen.geng_order > 0;
  std::vector<records::record> graphs = records_in_canonical_order(received, "an exchange", from_geng);
  graph_names unused(false);
  std::unique_ptr<spectra_table> table = std::make_unique<spectra_table>(table_of(graphs, from_geng, unused));
  pair_filter wanted;
  // The same two graphs may reach several ranks; testing the first alone leaves the pair to the
  // rank owning it.
  if (owns_first) wanted = [&](std::uint32_t i, std::uint32_t) { return owns_first(graphs[i]); };
  if (chosen.count_only) {
    // Counted over the groups of equal spectra, holding no pair.
    const std::uint64_t count = count_below(*table, bound, chosen.threads, wanted, "pairs below", floor);
    write_split_pairs(chosen, count, {}, std::numeric_limits<std::uint64_t>::max(), ranks, sink);
    return;
  }
  pair_runs runs = runs_for(chosen, spill);
  {
    // The scope ends the index before the table it was built on is released.
    const kd_index index(*table);
    for_pairs_below(*table, index, bound, floor, chosen.threads, whole_work, wanted, "pairs below",
                    [&](const table_pair& p, int worker) {
                      // Each worker fills its own buffer in the runs, so adding a pair takes no
                      // lock until a full buffer has been written out.
                      runs.add(worker, {p.distance, label_of(graphs[p.first]), label_of(graphs[p.second])});
                    });
  }
  // The spectra go before the merge: the runs hold the labels.
  table.reset();
  std::vector<records::record>().swap(graphs);
  std::vector<byte_buffer>().swap(received);
  write_pair_runs(chosen, runs, spill, ranks, sink);
}

namespace {

// A rank's pairs as rank 0 holds them: the last bytes the rank sent and
// the pairs in them not yet written.
struct rank_stream {
  byte_buffer bytes;
  std::vector<labelled_pair> pairs;
  // Index of the next pair to write; it equals pairs.size() once all are written.
  std::size_t at = 0;
  // Set when the rank, asked for more, sends nothing.
  bool ended = false;
  bool waiting() const { return !ended && at == pairs.size(); }
};

// This rank's next pairs, whole ones until they pass `chunk` bytes or the
// runs end: none once they have.
byte_buffer next_chunk(pair_runs& mine, std::size_t chunk) {
  byte_buffer sent;
  // The size is tested first, so a full chunk does not take a pair from the runs and lose it.
  for (labelled_pair p; sent.size() < chunk && mine.next(p);) append_sent_pair(sent, p);
  return sent;
}

// Rank 0 writes the least pair waiting while every rank not ended has one;
// returns when one has none.
void write_while_every_rank_has_one(std::vector<rank_stream>& from, bool by_form, pair_sink& sink) {
  const pair_order order{by_form};
  // The standard heap keeps its greatest element on top, so ordering by "later" puts the least
  // pair there; equal pairs go by lower rank.
  const auto later = [&](std::size_t a, std::size_t b) {
    const labelled_pair& x = from[a].pairs[from[a].at];
    const labelled_pair& y = from[b].pairs[from[b].at];
    return order(y, x) || (!order(x, y) && a > b);
  };
  std::vector<std::size_t> heads;
  for (std::size_t r = 0; r < from.size(); ++r) {
    // This rank's next pair, still unsent, could come before everything held. If one rank holds 1
    // and 4 and another 2 and 3, then 1, 2 and 3 are written and 4 stays until the second sends
    // more or ends.
    if (from[r].waiting()) return;
    if (from[r].at < from[r].pairs.size()) heads.push_back(r);
  }
  std::make_heap(heads.begin(), heads.end(), later);
  while (!heads.empty()) {
    std::pop_heap(heads.begin(), heads.end(), later);
    const std::size_t r = heads.back();
    // The index moves on only while r is outside the heap's range, since the heap's order reads
    // it.
    sink.pair(from[r].pairs[from[r].at++]);
    if (from[r].waiting()) return;
    if (from[r].at < from[r].pairs.size()) {
      std::push_heap(heads.begin(), heads.end(), later);
    } else {
      heads.pop_back();
    }
  }
}

}  // namespace

void write_pair_runs(const run_request& chosen, pair_runs& mine, const listing_spill& spill, const cluster& ranks,
                     pair_sink& sink) {
  mine.finish();
  if (spill.observer != nullptr) spill.observer->before_pairs_merged(ranks.rank(), mine.runs_written());
  if (ranks.size() == 1) {
    for (labelled_pair p; mine.next(p);) sink.pair(p);
    return;
  }
  // Rank 0 holds an eighth of --memory of every rank's pairs at most, and
  // 64 KiB of each at least.
  const std::size_t count = static_cast<std::size_t>(ranks.size());
  // With 256 MiB and 16 ranks a chunk is 2 MiB; with 1 GiB and 4 ranks the 32 MiB share is cut to
  // 8 MiB.
  const std::size_t chunk = static_cast<std::size_t>(
      std::clamp<std::uint64_t>(chosen.memory_bytes / 8 / count, std::uint64_t{64} << 10, std::uint64_t{8} << 20));
  std::vector<rank_stream> from(ranks.is_root() ? count : 0);
  for (;;) {
    byte_buffer wanted;
    if (ranks.is_root()) {
      for (const rank_stream& s : from) wanted.push_back(s.waiting() ? 1 : 0);
    }
    // Every rank takes rank 0's answer, so all of them leave the loop in the same round.
    wanted = ranks.all_gather(wanted)[0];
    // The merge stops early only for a waiting rank, so when none is wanted every rank has ended
    // and its pairs are written.
    if (std::find(wanted.begin(), wanted.end(), 1) == wanted.end()) return;
    const bool asked = wanted[static_cast<std::size_t>(ranks.rank())] != 0;
    // A rank not asked still joins the gather, with no bytes.
    std::vector<byte_buffer> sent = ranks.gather(asked ? next_chunk(mine, chunk) : byte_buffer());
    if (!ranks.is_root()) continue;
    for (std::size_t r = 0; r < count; ++r) {
      // An unasked rank's empty reply would otherwise drop the pairs still held from it and mark
      // it as ended.
      if (wanted[r] == 0) continue;
      rank_stream& s = from[r];
      // Moved in before reading, because the pairs will point into the stream's own bytes.
      s.bytes = std::move(sent[r]);
      s.pairs = read_sent_pairs(s.bytes);
      s.at = 0;
      s.ended = s.pairs.empty();
    }
    write_while_every_rank_has_one(from, chosen.geng_order > 0, sink);
  }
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
    // The copied pairs still point into all, which lives until the last one is written.
    found.insert(found.end(), pairs.begin(), pairs.end());
  }
  std::sort(found.begin(), found.end(), pair_order{chosen.geng_order > 0});
  // Cut only after sorting all ranks' pairs together: three ranks with 10 each and most = 10 leave
  // the 10 least of 30.
  if (found.size() > most) found.resize(static_cast<std::size_t>(most));
  for (const labelled_pair& p : found) sink.pair(p);
}

}  // namespace spectral::search
