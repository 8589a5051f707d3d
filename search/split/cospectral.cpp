#include "split/cospectral.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "parts/part_records.h"
#include "parts/spill_buckets.h"
#include "parts/canonical_order.h"
#include "fnv1a.h"

namespace spectral::search {

namespace {

// Enough buckets that one of them fits in memory at 11 vertices and more
// (10^9 graphs of some 60 bytes: 250 MB a bucket on one rank).
constexpr std::size_t spill_bucket_count = 256;


void put(byte_buffer& out, std::uint64_t v) {
  out.resize(out.size() + 8);
  records::put_u64(out.data() + out.size() - 8, v);
}

void append_name(const records::record& r, bool graph6, std::string& text) {
  if (graph6) {
    text.append(r.name);
  } else {
    text += std::to_string(r.number);
  }
}

// One rank's counts, and its classes as records: the first graph's
// position and name, then the class's line of names as the data.
struct class_tally {
  std::map<std::uint64_t, std::uint64_t> sizes;
  std::uint64_t graphs = 0;
  std::uint64_t with_mate = 0;
  std::uint64_t distinct = 0;
  std::uint64_t classes = 0;
  byte_buffer lines;
};

// The classes among the graphs of one bucket.
void add_classes(const std::vector<byte_buffer>& bucket, const run_request& chosen, class_tally& tally) {
  const std::vector<records::record> graphs = records::all_records(bucket, "a bucket");
  tally.graphs += graphs.size();
  std::vector<std::uint64_t> hashes(graphs.size());
  for (std::size_t k = 0; k < graphs.size(); ++k) hashes[k] = spectral::fnv1a(graphs[k].data, graphs[k].data_size);
  std::vector<std::uint32_t> order(graphs.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
  const auto compare_keys = [&](std::uint32_t a, std::uint32_t b) {
    if (hashes[a] != hashes[b]) return hashes[a] < hashes[b] ? -1 : 1;
    const records::record& x = graphs[a];
    const records::record& y = graphs[b];
    if (x.data_size != y.data_size) return x.data_size < y.data_size ? -1 : 1;
    return std::memcmp(x.data, y.data, x.data_size);
  };
  const canonical_order before{chosen.geng_order > 0};
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int c = compare_keys(a, b);
    return c != 0 ? c < 0 : before(graphs[a], graphs[b]);
  });
  const bool graph6 = chosen.names == naming::graph6;
  std::string line;
  for (std::size_t start = 0; start < order.size();) {
    std::size_t end = start + 1;
    while (end < order.size() && compare_keys(order[start], order[end]) == 0) ++end;
    ++tally.distinct;
    if (end - start >= 2) {
      ++tally.sizes[end - start];
      tally.with_mate += end - start;
      ++tally.classes;
      if (chosen.list) {
        line.clear();
        for (std::size_t k = start; k < end; ++k) {
          if (k > start) line += ' ';
          append_name(graphs[order[k]], graph6, line);
        }
        line += '\n';
        const records::record& first = graphs[order[start]];
        records::append(tally.lines, first.position, 0, first.name, reinterpret_cast<const unsigned char*>(line.data()),
                        line.size());
      }
    }
    start = end;
  }
}

}  // namespace

void split_cospectral(const run_request& chosen, std::size_t rounds, const std::function<byte_buffer(std::size_t)>& part,
                      const cluster& ranks, const std::string& spill_parent, result_output& out) {
  const std::size_t p = static_cast<std::size_t>(ranks.size());
  // Names are written only by --list.
  const bool keep_names = chosen.list;
  spill_buckets buckets(spill_bucket_count, chosen.memory_bytes / 2, spill_parent, "keys");
  for (std::size_t round = 0; round < rounds; ++round) {
    std::vector<byte_buffer> outgoing(p);
    {
      const byte_buffer mine = part(round);
      records::reader in(mine, "a part");
      for (records::record r; in.next(r);) {
        byte_buffer& to = outgoing[spectral::fnv1a(r.data, r.data_size) % p];
        if (keep_names) {
          to.insert(to.end(), r.bytes, r.bytes + r.size);
        } else {
          records::append(to, r.position, r.number, {}, r.data, r.data_size);
        }
      }
    }
    for (const byte_buffer& received : ranks.all_to_all(std::move(outgoing))) {
      records::reader in(received, "an exchange");
      for (records::record r; in.next(r);) {
        buckets.add((spectral::fnv1a(r.data, r.data_size) >> 32) % buckets.size(), r.bytes, r.size);
      }
    }
  }

  // Equal keys always share a bucket: each is sorted on its own.
  class_tally tally;
  for (std::size_t b = 0; b < buckets.size(); ++b) {
    std::vector<byte_buffer> bucket;
    bucket.push_back(buckets.take(b));
    add_classes(bucket, chosen, tally);
  }
  byte_buffer counts;
  for (const std::uint64_t v : {tally.graphs, tally.with_mate, tally.distinct, tally.classes}) put(counts, v);
  for (const auto& [size, count] : tally.sizes) {
    put(counts, size);
    put(counts, count);
  }
  const std::vector<byte_buffer> all_counts = ranks.gather(counts);
  const std::vector<byte_buffer> all_classes = ranks.gather(tally.lines);
  if (!ranks.is_root()) return;

  std::uint64_t totals[4] = {0, 0, 0, 0};
  std::map<std::uint64_t, std::uint64_t> all_sizes;
  for (const byte_buffer& c : all_counts) {
    for (int k = 0; k < 4; ++k) totals[k] += records::get_u64(c.data() + 8 * k);
    for (std::size_t at = 32; at + 16 <= c.size(); at += 16) {
      all_sizes[records::get_u64(c.data() + at)] += records::get_u64(c.data() + at + 8);
    }
  }
  std::string text;
  text += "graphs: " + std::to_string(totals[0]) + "\n";
  text += "graphs with a cospectral mate: " + std::to_string(totals[1]) + "\n";
  text += "distinct spectra: " + std::to_string(totals[2]) + "\n";
  text += "classes of cospectral graphs: " + std::to_string(totals[3]) + "\n";
  for (const auto& [size, count] : all_sizes) {
    text += "classes of " + std::to_string(size) + " graphs: " + std::to_string(count) + "\n";
  }
  out.write(text);
  if (!chosen.list) return;
  std::vector<records::record> listed = records::all_records(all_classes, "the classes");
  std::sort(listed.begin(), listed.end(), canonical_order{chosen.geng_order > 0});
  for (const records::record& c : listed) out.write(std::string(reinterpret_cast<const char*>(c.data), c.data_size));
}

}  // namespace spectral::search
