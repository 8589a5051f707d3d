/*
 * Groups graphs whose characteristic polynomials are equal by comparing byte keys. Graphs are read
 * in batches; a batch's keys are made in parallel, one small table per range, then appended to the
 * main key_table in input order. A key's index is therefore its graph's place in the input, and
 * names gathered in the same order answer to the same index. group_by_key sorts the indices and
 * cuts them into runs of equal keys, from which come both the counts and the classes.
 */
#include "commands/cospectral.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "arithmetic/char_poly.h"
#include "error.h"
#include "fnv1a.h"
#include "points/work_ranges.h"
#include "progress.h"

namespace spectral::search {

// With block_bits = 16 a block is 65536 bytes and the mask 65535, the bits of an offset within a
// block.
key_table::key_table(int block_bits)
    : block_bits_(block_bits), block_mask_((std::uint64_t{1} << block_bits) - 1) {}

void key_table::add(const unsigned char* key, std::size_t length) { add(key, length, spectral::fnv1a(key, length)); }

// The hash must be the key's fnv1a, as the other add computes it: compare_keys looks at hashes
// first, so equal keys with different hashes would fall into different groups.
void key_table::add(const unsigned char* key, std::size_t length, std::uint64_t hash) {
  const std::size_t block_size = std::size_t{1} << block_bits_;
  // A key has to fit in one block, and its length in the low bits of its packed place.
  if (length > block_size || length > length_mask) {
    throw error::failure("a polynomial key of " + std::to_string(length) + " bytes");
  }
  if (blocks_.empty() || used_ + length > block_size) {
    // A key never straddles two blocks: what the last one cannot take
    // starts the next (new blocks are not cleared: only what is written
    // is ever touched).
    blocks_.emplace_back(new unsigned char[block_size]);
    used_ = 0;
  }
  // Block number above, offset below: with 16 block bits, offset 5 in the third block is 2 << 16 |
  // 5 = 131077. The length is then packed beneath this.
  const std::uint64_t at = (blocks_.size() - 1) << block_bits_ | used_;
  std::memcpy(blocks_.back().get() + used_, key, length);
  used_ += length;
  places_.push_back(at << length_bits | length);
  hashes_.push_back(hash);
}

void key_table::append(const key_table& more) {
  for (std::size_t k = 0; k < more.size(); ++k) add(more.key(k), more.length(k), more.hash(k));
}

// Keeps one block for reuse, so a table refilled for every batch need not allocate its first block
// again; the next add overwrites it from the start.
void key_table::clear() {
  blocks_.resize(std::min<std::size_t>(blocks_.size(), 1));
  used_ = 0;
  places_.clear();
  hashes_.clear();
}

// Right only for parts that share no key: a polynomial found in both would count twice in
// distinct, and mates split between the parts would be missed.
void cospectral_counts::add(const cospectral_counts& other) {
  graphs += other.graphs;
  with_mate += other.with_mate;
  distinct += other.distinct;
  classes += other.classes;
  for (const auto& [size, count] : other.classes_of_size) classes_of_size[size] += count;
}

namespace {

// Keys ordered by hash, then length, then bytes: a total order in which
// equal keys are neighbours, cheap because hashes seldom tie.
int compare_keys(const key_table& table, std::uint32_t a, std::uint32_t b) {
  if (table.hash(a) != table.hash(b)) return table.hash(a) < table.hash(b) ? -1 : 1;
  const std::size_t la = table.length(a);
  const std::size_t lb = table.length(b);
  if (la != lb) return la < lb ? -1 : 1;
  // The bytes have the last word, so two different keys with the same hash are never taken for
  // equal.
  return std::memcmp(table.key(a), table.key(b), la);
}

}  // namespace

key_groups group_by_key(const key_table& table) {
  const std::size_t n = table.size();
  if (n > std::numeric_limits<std::uint32_t>::max()) throw error::failure("more than 4,294,967,295 graphs");
  key_groups groups;
  groups.order.resize(n);
  for (std::size_t k = 0; k < n; ++k) groups.order[k] = static_cast<std::uint32_t>(k);
  // Ties broken by index: each group comes out ascending.
  std::sort(groups.order.begin(), groups.order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int c = compare_keys(table, a, b);
    return c != 0 ? c < 0 : a < b;
  });
  cospectral_counts& counts = groups.counts;
  counts.graphs = n;
  // Keys sorted as a a b c c c give three runs: distinct is 3, the spans are {0, 2} and {3, 3},
  // classes is 2 and with_mate 5. A run of one gets no span.
  for (std::size_t start = 0; start < n;) {
    std::size_t end = start + 1;
    while (end < n && compare_keys(table, groups.order[start], groups.order[end]) == 0) ++end;
    ++counts.distinct;
    const std::size_t size = end - start;
    if (size >= 2) {
      groups.classes.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(size)});
      ++counts.classes_of_size[size];
      counts.with_mate += size;
      ++counts.classes;
    }
    start = end;
  }
  // The runs stand in hash order until here. Each group ascends, so its first member is its
  // smallest index, and sorting by it puts the classes in input order.
  std::sort(groups.classes.begin(), groups.classes.end(), [&](const key_groups::span& a, const key_groups::span& b) {
    return groups.order[a.start] < groups.order[b.start];
  });
  return groups;
}

// One table for each grain of a full batch; append finds them by first / grain, so its count must
// not pass batch_size.
batch_keys::batch_keys() {
  for (std::size_t r = 0; r < batch_size / grain; ++r) ranges_.emplace_back(16);
}

void batch_keys::append(key_table& table, std::size_t count, matrix_kind kind, int threads,
                        const std::function<const graph&(std::size_t, graph&)>& graph_of) {
  for_each_range(threads, count, grain, [&](std::size_t first, std::size_t last, int) {
    // Chosen by the range, not by the thread, so the joined order is the same whichever thread
    // takes which range.
    key_table& range = ranges_[first / grain];
    range.clear();
    std::vector<unsigned char> key;
    // Room for a graph_of that has to build its graph; one that already holds it, as in read_keys,
    // returns its own and leaves this alone.
    graph scratch;
    for (std::size_t k = first; k < last; ++k) {
      key.clear();
      append_poly_key(graph_of(k, scratch), kind, key);
      range.add(key.data(), key.size());
    }
  });
  // Stops at count because a short last batch leaves older keys in the later ranges. With count at
  // two and a half grains, tables 0, 1 and 2 are appended.
  for (std::size_t r = 0; r * grain < count; ++r) table.append(ranges_[r]);
}

key_table read_keys(graph_input& input, matrix_kind kind, int threads, graph_names* names, bool shown) {
  key_table table;
  batch_keys keys;
  std::vector<input_graph> batch;
  spectral::console::progress_meter meter(input.progress(), "characteristic polynomials", 0);
  std::uint64_t read = 0;
  while (input.next_batch(batch, batch_keys::batch_size)) {
    keys.append(table, batch.size(), kind, threads, [&](std::size_t k, graph&) -> const graph& { return batch[k].g; });
    if (names != nullptr) {
      for (const input_graph& g : batch) names->add(g);
    }
    read += batch.size();
    if (shown) meter.update(read);
  }
  if (shown) meter.finish();
  return table;
}

void find_cospectral(const question& chosen, graph_input& input, int threads, cospectral_sink& sink) {
  const bool graph6 = chosen.names == naming::graph6;
  // Only the classes name graphs.
  graph_names names(graph6 && chosen.list);
  const key_groups groups =
      group_by_key(read_keys(input, chosen.matrix, threads, chosen.list ? &names : nullptr, true));
  sink.counts(groups.counts);
  if (!chosen.list) return;
  std::vector<named_graph> members;
  for (const key_groups::span& c : groups.classes) {
    // The same vector is refilled for every class, so its contents last only until the next one.
    members.clear();
    for (std::uint32_t k = 0; k < c.size; ++k) {
      const std::uint32_t g = groups.members(c)[k];
      members.push_back({names.number(g), graph6 ? names.form(g) : std::string_view()});
    }
    sink.one_class(members);
  }
}

// Gives the graphs' numbers in the input rather than key indices, classes ordered by their first
// member; graphs without a mate do not appear.
std::vector<std::vector<std::int64_t>> cospectral_classes(graph_input& input, matrix_kind kind, int threads) {
  graph_names names(false);
  const key_groups groups = group_by_key(read_keys(input, kind, threads, &names, false));
  std::vector<std::vector<std::int64_t>> classes;
  classes.reserve(groups.classes.size());
  for (const key_groups::span& c : groups.classes) {
    classes.emplace_back();
    for (std::uint32_t k = 0; k < c.size; ++k) classes.back().push_back(names.number(groups.members(c)[k]));
  }
  return classes;
}

}  // namespace spectral::search
