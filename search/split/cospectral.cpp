#include "split/cospectral.h"

#include <algorithm>
#include <string>

#include "fnv1a.h"
#include "input/geng_in_process.h"
#include "parts/canonical_order.h"
#include "parts/part_records.h"
#include "parts/spill_buckets.h"
#include "split/cospectral_messages.h"

namespace spectral::search {

namespace {

namespace messages = cospectral_messages;

// Enough buckets that one of them fits in memory at 11 vertices and more
// (10^9 graphs of some 60 bytes: 250 MB a bucket on one rank).
constexpr std::size_t spill_bucket_count = 256;

// What a rank found in its buckets: the counts, and with --list its
// classes as messages.
struct rank_classes {
  cospectral_counts counts;
  byte_buffer classes;
};

// The classes among the graphs of one bucket, each listed in canonical
// order (the engine orders a class by place in the bucket, which depends on
// the split).
void add_classes(const byte_buffer& bucket, const run_request& chosen, rank_classes& found) {
  std::vector<records::record> graphs;
  records::reader in(bucket, "a bucket");
  for (records::record r; in.next(r);) graphs.push_back(r);
  key_table table;
  for (const records::record& g : graphs) table.add(g.data, g.data_size);
  const key_groups groups = group_by_key(table);
  found.counts.add(groups.counts);
  if (!chosen.list) return;
  const canonical_order before{chosen.geng_order > 0};
  std::vector<records::record> members;
  for (const key_groups::span& c : groups.classes) {
    members.clear();
    for (std::uint32_t k = 0; k < c.size; ++k) members.push_back(graphs[groups.members(c)[k]]);
    std::sort(members.begin(), members.end(), before);
    messages::append_class(found.classes, members);
  }
}

// Every key of this rank's parts sent to the rank that owns it, round by
// round, and what this rank is sent put into buckets by hash.
void exchange_keys(const run_request& chosen, std::size_t rounds, const std::function<byte_buffer(std::size_t)>& part,
                   const cluster& ranks, spill_buckets& buckets) {
  const std::size_t p = static_cast<std::size_t>(ranks.size());
  for (std::size_t round = 0; round < rounds; ++round) {
    std::vector<byte_buffer> outgoing(p);
    {
      const byte_buffer mine = part(round);
      records::reader in(mine, "a part");
      for (records::record r; in.next(r);) {
        // Names are written only by --list.
        messages::append_key(outgoing[spectral::fnv1a(r.data, r.data_size) % p], r, chosen.list);
      }
    }
    for (const byte_buffer& received : ranks.all_to_all(std::move(outgoing))) {
      records::reader in(received, "an exchange");
      for (records::record r; in.next(r);) {
        buckets.add((spectral::fnv1a(r.data, r.data_size) >> 32) % buckets.size(), r.bytes, r.size);
      }
    }
  }
}

// Rank 0: the sum of every rank's counts, then the classes in the order of
// their first graph.
void report(const run_request& chosen, const std::vector<byte_buffer>& all_counts,
            const std::vector<byte_buffer>& all_classes, cospectral_sink& sink) {
  cospectral_counts total;
  for (const byte_buffer& c : all_counts) total.add(messages::read_counts(c));
  sink.counts(total);
  if (!chosen.list) return;
  std::vector<records::record> listed = records::all_records(all_classes, "the classes");
  std::sort(listed.begin(), listed.end(), canonical_order{chosen.geng_order > 0});
  for (const records::record& c : listed) sink.one_class(messages::class_members(c));
}

}  // namespace

bool cospectral_in_memory(const run_request& chosen, const cluster& ranks) {
  constexpr int most_vertices = 10;
  return chosen.what == command::cospectral && chosen.geng_order > 0 && chosen.geng_order <= most_vertices &&
         ranks.size() == 1 && chosen.parts <= 1 && chosen.part < 0 && chosen.checkpoint.empty() &&
         chosen.merge_dirs.empty() && geng_in_process_available();
}

void split_cospectral(const run_request& chosen, std::size_t rounds, const std::function<byte_buffer(std::size_t)>& part,
                      const cluster& ranks, const std::string& spill_parent, cospectral_sink& sink) {
  spill_buckets buckets(spill_bucket_count, chosen.memory_bytes / 2, spill_parent, "keys");
  exchange_keys(chosen, rounds, part, ranks, buckets);
  // Equal keys always share a bucket: each is grouped on its own.
  rank_classes found;
  for (std::size_t b = 0; b < buckets.size(); ++b) add_classes(buckets.take(b), chosen, found);
  const std::vector<byte_buffer> all_counts = ranks.gather(messages::counts_message(found.counts));
  const std::vector<byte_buffer> all_classes = ranks.gather(found.classes);
  if (ranks.is_root()) report(chosen, all_counts, all_classes, sink);
}

}  // namespace spectral::search
