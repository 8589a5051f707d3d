// An in-place most-significant-digit radix sort (American flag sort) on the
// ten key bytes, most significant byte first.  The keys are turned into
// their sortable form in place for the sort and turned back afterwards, so
// every record leaves the sort byte-identical to how it came in.  Keyed
// items (chunk_sort.h) come with their keys in sortable form already, and
// are moved by the very same steps.
#include "chunk_sort.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "parallel.h"
#include "sort_key.h"

namespace spectral::runs {

namespace {

constexpr std::int64_t insertion_limit = 32;

// Where the ten key bytes lie in each kind of item the sort moves: whole
// result records, or the keyed items of a sort of keys alone.  The sort
// looks at nothing else, so both kinds of item end up in the same order
// from the same keys.
template <typename Item>
struct key_place;
template <>
struct key_place<result_record> {
  static constexpr std::size_t at = records::key_offset;
};
template <>
struct key_place<keyed_item> {
  static constexpr std::size_t at = 0;
};

// The item's key as an integer; in sortable form during the sort.
template <typename Item>
sortable_key raw_key(const Item& item) {
  return key_bits(item.bytes + key_place<Item>::at);
}

void records_to_sortable(result_record* records, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) to_sortable(records[i].bytes + records::key_offset);
}
void records_from_sortable(result_record* records, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) from_sortable(records[i].bytes + records::key_offset);
}

template <typename Item>
void insertion_sort(Item* records, std::int64_t count) {
  for (std::int64_t i = 1; i < count; ++i) {
    const Item moving = records[i];
    const sortable_key key = raw_key(moving);
    std::int64_t j = i;
    while (j > 0 && key < raw_key(records[j - 1])) {
      records[j] = records[j - 1];
      --j;
    }
    records[j] = moving;
  }
}

// Partitions records by key byte `digit` into the 256 buckets, in place,
// and stores the bucket sizes.  Returns false, moving nothing, when every
// record has the same byte there.
template <typename Item>
bool partition(Item* records, std::int64_t count, int digit, std::int64_t (&sizes)[256]) {
  const std::size_t at = key_place<Item>::at + static_cast<std::size_t>(digit);
  for (std::int64_t& size : sizes) size = 0;
  for (std::int64_t i = 0; i < count; ++i) ++sizes[records[i].bytes[at]];
  if (sizes[records[0].bytes[at]] == count) return false;
  std::int64_t next[256];
  std::int64_t end[256];
  std::int64_t position = 0;
  for (int b = 0; b < 256; ++b) {
    next[b] = position;
    position += sizes[b];
    end[b] = position;
  }
  // Every record is moved straight into its bucket by cycles of swaps.
  for (int b = 0; b < 256; ++b) {
    while (next[b] < end[b]) {
      Item& slot = records[next[b]];
      int d = slot.bytes[at];
      while (d != b) {
        std::swap(slot, records[next[d]++]);
        d = slot.bytes[at];
      }
      ++next[b];
    }
  }
  return true;
}

// Sorts records on key bytes digit, digit - 1, ..., 0 (byte 9 is the most
// significant).
template <typename Item>
void radix_sort(Item* records, std::int64_t count, int digit) {
  for (;;) {
    if (count <= insertion_limit) {
      insertion_sort(records, count);
      return;
    }
    std::int64_t sizes[256];
    if (!partition(records, count, digit, sizes)) {
      // A digit that every record shares sorts nothing: go on to the next.
      if (digit == 0) return;
      --digit;
      continue;
    }
    if (digit == 0) return;
    std::int64_t start = 0;
    for (int b = 0; b < 256; ++b) {
      if (sizes[b] > 1) radix_sort(records + start, sizes[b], digit - 1);
      start += sizes[b];
    }
    return;
  }
}

// Large chunks: the first partition that splits the records is made on
// this thread, then the buckets are sorted on two threads, each taking
// about half of the records.  The order is the one radix_sort gives.
template <typename Item>
void parallel_radix_sort(Item* records, std::int64_t count, int threads) {
  int digit = key_bytes - 1;
  std::int64_t sizes[256];
  while (!partition(records, count, digit, sizes)) {
    if (digit == 0) return;
    --digit;
  }
  if (digit == 0) return;
  std::int64_t starts[257];
  starts[0] = 0;
  for (int b = 0; b < 256; ++b) starts[b + 1] = starts[b] + sizes[b];
  // Buckets go to the threads in order, each thread taking a run of
  // buckets that ends once it holds about its share of the records.
  std::vector<int> first_bucket(static_cast<std::size_t>(threads) + 1, 256);
  first_bucket[0] = 0;
  int b = 0;
  for (int t = 1; t < threads; ++t) {
    while (b < 256 && starts[b + 1] <= share_start(count, threads, t)) ++b;
    first_bucket[static_cast<std::size_t>(t)] = b;
  }
  run_in_parallel(threads, threads, [&](std::int64_t first_thread, std::int64_t last_thread) {
    for (std::int64_t t = first_thread; t < last_thread; ++t) {
      for (int bucket = first_bucket[static_cast<std::size_t>(t)]; bucket < first_bucket[static_cast<std::size_t>(t) + 1];
           ++bucket) {
        if (sizes[bucket] > 1) radix_sort(records + starts[bucket], sizes[bucket], digit - 1);
      }
    }
  });
}

constexpr std::int64_t parallel_threshold = 1 << 20;

}  // namespace

std::int64_t sort_chunk_in_runs(result_record* records, std::int64_t count, int threads) {
  const std::int64_t half = count / 2;
  // Small chunks (tests) take the same two-run shape on one thread.
  run_in_parallel(count < parallel_threshold ? 1 : std::min(threads, 2), 2,
                  [&](std::int64_t first_run, std::int64_t last_run) {
                    for (std::int64_t run = first_run; run < last_run; ++run) {
                      result_record* begin = run == 0 ? records : records + half;
                      const std::int64_t size = run == 0 ? half : count - half;
                      records_to_sortable(begin, size);
                      radix_sort(begin, size, key_bytes - 1);
                      records_from_sortable(begin, size);
                    }
                  });
  return half;
}

void sort_chunk(result_record* records, std::int64_t count, int threads) {
  if (count < parallel_threshold || threads < 2) {
    records_to_sortable(records, count);
    radix_sort(records, count, key_bytes - 1);
    records_from_sortable(records, count);
    return;
  }
  run_in_parallel(threads, count, [records](std::int64_t begin, std::int64_t end) {
    records_to_sortable(records + begin, end - begin);
  });
  parallel_radix_sort(records, count, threads);
  run_in_parallel(threads, count, [records](std::int64_t begin, std::int64_t end) {
    records_from_sortable(records + begin, end - begin);
  });
}


std::int64_t sort_items_in_runs(keyed_item* items, std::int64_t count, int threads) {
  const std::int64_t half = count / 2;
  run_in_parallel(count < parallel_threshold ? 1 : std::min(threads, 2), 2,
                  [&](std::int64_t first_run, std::int64_t last_run) {
                    for (std::int64_t run = first_run; run < last_run; ++run) {
                      keyed_item* begin = run == 0 ? items : items + half;
                      radix_sort(begin, run == 0 ? half : count - half, key_bytes - 1);
                    }
                  });
  return half;
}

void sort_items(keyed_item* items, std::int64_t count, int threads) {
  if (count < parallel_threshold || threads < 2) {
    radix_sort(items, count, key_bytes - 1);
  } else {
    parallel_radix_sort(items, count, threads);
  }
}

}  // namespace spectral::runs
