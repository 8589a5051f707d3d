#include "split/pair_report.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "byte_layout.h"
#include "arithmetic/exact_spectrum.h"

namespace spectral::search {

namespace {

void put(byte_buffer& out, std::uint64_t v) {
  out.resize(out.size() + 8);
  records::put_u64(out.data() + out.size() - 8, v);
}

void put_name(byte_buffer& out, std::string_view name) {
  out.push_back(static_cast<unsigned char>(name.size()));
  out.push_back(static_cast<unsigned char>(name.size() >> 8));
  out.insert(out.end(), name.begin(), name.end());
}

// A pair as it travels to rank 0: what its line shows and what orders it.
struct sent_pair {
  long double distance;
  std::uint64_t position[2];
  std::int64_t number[2];
  std::string_view name[2];
};

}  // namespace

void add_split_pairs(const run_request& chosen, const std::vector<records::record>& graphs,
                     const std::vector<table_pair>& pairs, byte_buffer& sent) {
  if (chosen.count_only) return;
  const bool graph6 = chosen.names == naming::graph6;
  for (const table_pair& p : pairs) {
    sent.resize(sent.size() + spectral::layout::slot_size);
    spectral::layout::put_extended(sent.data() + sent.size() - spectral::layout::slot_size, p.distance);
    for (const std::uint32_t g : {p.first, p.second}) {
      put(sent, graphs[g].position);
      put(sent, static_cast<std::uint64_t>(graphs[g].number));
      put_name(sent, graph6 ? graphs[g].name : std::string_view());
    }
  }
}

void report_split_pairs(const run_request& chosen, const std::vector<records::record>& graphs,
                        const std::vector<table_pair>& pairs, const cluster& ranks, result_output& out) {
  byte_buffer sent;
  add_split_pairs(chosen, graphs, pairs, sent);
  write_split_pairs(chosen, pairs.size(), sent, std::numeric_limits<std::uint64_t>::max(), ranks, out);
}

void write_split_pairs(const run_request& chosen, std::uint64_t count, const byte_buffer& sent, std::uint64_t most,
                       const cluster& ranks, result_output& out) {
  const bool from_geng = chosen.geng_order > 0;
  if (chosen.count_only) {
    const std::uint64_t total = sum_over_ranks(ranks, {count})[0];
    if (ranks.is_root()) out.write(std::to_string(total) + "\n");
    return;
  }
  const bool graph6 = chosen.names == naming::graph6;
  const std::vector<byte_buffer> all = ranks.gather(sent);
  if (!ranks.is_root()) return;

  std::vector<sent_pair> found;
  for (const byte_buffer& theirs : all) {
    for (std::size_t at = 0; at < theirs.size();) {
      sent_pair p;
      p.distance = spectral::layout::get_extended(theirs.data() + at);
      at += spectral::layout::slot_size;
      for (int k = 0; k < 2; ++k) {
        p.position[k] = records::get_u64(theirs.data() + at);
        p.number[k] = static_cast<std::int64_t>(records::get_u64(theirs.data() + at + 8));
        const std::size_t size = static_cast<std::size_t>(theirs[at + 16]) | static_cast<std::size_t>(theirs[at + 17]) << 8;
        p.name[k] = std::string_view(reinterpret_cast<const char*>(theirs.data() + at + 18), size);
        at += 18 + size;
      }
      found.push_back(p);
    }
  }
  // The single pass's order: nearest first, then by the graphs' numbers
  // and places (for graphs from nauty-geng, their graph6 forms, which is
  // the order of their numbers there).
  std::sort(found.begin(), found.end(), [&](const sent_pair& a, const sent_pair& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    if (from_geng) return a.name[0] != b.name[0] ? a.name[0] < b.name[0] : a.name[1] < b.name[1];
    if (a.number[0] != b.number[0]) return a.number[0] < b.number[0];
    if (a.number[1] != b.number[1]) return a.number[1] < b.number[1];
    return a.position[0] != b.position[0] ? a.position[0] < b.position[0] : a.position[1] < b.position[1];
  });
  std::string text;
  char buffer[64];
  if (found.size() > most) found.resize(most);
  for (const sent_pair& p : found) {
    text.clear();
    for (int k = 0; k < 2; ++k) {
      if (k == 1) text += ", ";
      if (graph6) {
        text.append(p.name[k]);
      } else {
        text += std::to_string(p.number[k]);
      }
    }
    text += " : ";
    text.append(buffer, format_distance(p.distance, buffer));
    text += '\n';
    out.write(text);
  }
}

}  // namespace spectral::search
