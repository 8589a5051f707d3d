#include "commands/cospectral.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "arithmetic/char_poly.h"
#include "parallel.h"
#include "progress.h"
#include "fnv1a.h"

namespace spectral::search {

namespace {

// Every polynomial key in one block of bytes, so that memory per graph is
// its key and two offsets, not a heap allocation.
struct key_table {
  std::vector<unsigned char> bytes;
  std::vector<std::uint64_t> ends;
  std::vector<std::uint64_t> hashes;

  const unsigned char* key(std::size_t k) const { return bytes.data() + (k == 0 ? 0 : ends[k - 1]); }
  std::size_t length(std::size_t k) const { return ends[k] - (k == 0 ? 0 : ends[k - 1]); }
};


}  // namespace

void run_cospectral(const question& chosen, graph_input& input, int threads, result_output& out) {
  graph_names names(chosen.names == naming::graph6);
  key_table table;
  std::vector<input_graph> batch;
  const int workers = threads < 1 ? 1 : threads;
  std::vector<std::vector<unsigned char>> part_keys(static_cast<std::size_t>(workers));
  std::vector<std::vector<std::uint32_t>> part_lengths(static_cast<std::size_t>(workers));
  spectral::console::progress_meter shown("characteristic polynomials", 0);
  std::uint64_t read = 0;
  constexpr std::size_t batch_size = 16384;
  while (input.next_batch(batch, batch_size)) {
    // Each worker takes one contiguous share, so the shares concatenate in
    // input order.
    const std::int64_t count = static_cast<std::int64_t>(batch.size());
    spectral::run_in_parallel(workers, workers, [&](std::int64_t part, std::int64_t) {
      const std::size_t first = static_cast<std::size_t>(spectral::share_start(count, workers, static_cast<int>(part)));
      const std::size_t last = static_cast<std::size_t>(spectral::share_start(count, workers, static_cast<int>(part) + 1));
      std::vector<unsigned char>& keys = part_keys[static_cast<std::size_t>(part)];
      std::vector<std::uint32_t>& lengths = part_lengths[static_cast<std::size_t>(part)];
      keys.clear();
      lengths.clear();
      for (std::size_t k = first; k < last; ++k) {
        const std::size_t before = keys.size();
        append_poly_key(batch[k].g, chosen.matrix, keys);
        lengths.push_back(static_cast<std::uint32_t>(keys.size() - before));
      }
    });
    for (std::size_t part = 0; part < part_keys.size(); ++part) {
      std::uint64_t at = table.bytes.size();
      table.bytes.insert(table.bytes.end(), part_keys[part].begin(), part_keys[part].end());
      for (const std::uint32_t length : part_lengths[part]) {
        table.hashes.push_back(spectral::fnv1a(table.bytes.data() + at, length));
        at += length;
        table.ends.push_back(at);
      }
    }
    for (const input_graph& g : batch) names.add(g);
    read += batch.size();
    shown.update(read);
  }
  shown.finish();

  const std::size_t n = names.size();
  std::vector<std::uint32_t> order(n);
  for (std::size_t k = 0; k < n; ++k) order[k] = static_cast<std::uint32_t>(k);
  const auto less = [&](std::uint32_t a, std::uint32_t b) {
    if (table.hashes[a] != table.hashes[b]) return table.hashes[a] < table.hashes[b];
    const std::size_t la = table.length(a);
    const std::size_t lb = table.length(b);
    if (la != lb) return la < lb;
    const int c = std::memcmp(table.key(a), table.key(b), la);
    if (c != 0) return c < 0;
    return a < b;
  };
  std::sort(order.begin(), order.end(), less);
  const auto same = [&](std::uint32_t a, std::uint32_t b) {
    return table.hashes[a] == table.hashes[b] && table.length(a) == table.length(b) &&
           std::memcmp(table.key(a), table.key(b), table.length(a)) == 0;
  };

  // Classes of two or more, each in input order, listed by their first graph.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> classes;  // (start in order, size)
  std::map<std::size_t, std::size_t> sizes;
  std::size_t with_mate = 0;
  std::size_t distinct = 0;
  for (std::size_t start = 0; start < n;) {
    std::size_t end = start + 1;
    while (end < n && same(order[start], order[end])) ++end;
    ++distinct;
    if (end - start >= 2) {
      classes.emplace_back(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start));
      ++sizes[end - start];
      with_mate += end - start;
    }
    start = end;
  }

  std::string text;
  text += "graphs: " + std::to_string(n) + "\n";
  text += "graphs with a cospectral mate: " + std::to_string(with_mate) + "\n";
  text += "distinct spectra: " + std::to_string(distinct) + "\n";
  text += "classes of cospectral graphs: " + std::to_string(classes.size()) + "\n";
  for (const auto& [size, count] : sizes) {
    text += "classes of " + std::to_string(size) + " graphs: " + std::to_string(count) + "\n";
  }
  out.write(text);
  if (chosen.list) {
    std::sort(classes.begin(), classes.end(),
              [&](const auto& a, const auto& b) { return order[a.first] < order[b.first]; });
    for (const auto& [start, size] : classes) {
      text.clear();
      for (std::uint32_t k = 0; k < size; ++k) {
        if (k > 0) text += ' ';
        names.append(order[start + k], text);
      }
      text += '\n';
      out.write(text);
    }
  }
}

}  // namespace spectral::search
