// An in-place most-significant-digit radix sort (American flag sort) on the
// ten key bytes, most significant byte first.  The keys are turned into
// their sortable form in place for the sort and turned back afterwards, so
// every record leaves the sort byte-identical to how it came in.
#include "chunk_sort.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace {

constexpr std::size_t key_at = records::key_offset;
constexpr int key_bytes = 10;
constexpr std::int64_t insertion_limit = 32;

// The sortable form, in place: sign set for positive values, everything
// inverted for negative ones.  Applying to_sortable then from_sortable gives
// back the original bytes.
void to_sortable(result_record& record) {
  unsigned char* key = record.bytes + key_at;
  if (key[9] & 0x80) {
    for (int b = 0; b < key_bytes; ++b) key[b] = static_cast<unsigned char>(~key[b]);
  } else {
    key[9] |= 0x80;
  }
}

void from_sortable(result_record& record) {
  unsigned char* key = record.bytes + key_at;
  if (key[9] & 0x80) {
    key[9] &= 0x7F;
  } else {
    for (int b = 0; b < key_bytes; ++b) key[b] = static_cast<unsigned char>(~key[b]);
  }
}

sortable_key raw_key(const result_record& record) {
  sortable_key key;
  std::memcpy(&key.low, record.bytes + key_at, 8);
  std::memcpy(&key.high, record.bytes + key_at + 8, 2);
  return key;
}

void insertion_sort(result_record* records, std::int64_t count) {
  for (std::int64_t i = 1; i < count; ++i) {
    const result_record moving = records[i];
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
bool partition(result_record* records, std::int64_t count, int digit, std::int64_t (&sizes)[256]) {
  const std::size_t at = key_at + static_cast<std::size_t>(digit);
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
      result_record& slot = records[next[b]];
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
void radix_sort(result_record* records, std::int64_t count, int digit) {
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

// Runs job(begin, end) over [0, count) in two halves on two threads.
template <typename Job>
void in_two_halves(std::int64_t count, Job job) {
  const std::int64_t half = count / 2;
  std::thread helper([&] { job(0, half); });
  job(half, count);
  helper.join();
}

// Large chunks: the first partition that splits the records is made on
// this thread, then the buckets are sorted on two threads, each taking
// about half of the records.
void parallel_radix_sort(result_record* records, std::int64_t count) {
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
  int split = 0;
  while (split < 256 && starts[split + 1] <= count / 2) ++split;
  const auto sort_buckets = [&](int first, int last) {
    for (int b = first; b < last; ++b) {
      if (sizes[b] > 1) radix_sort(records + starts[b], sizes[b], digit - 1);
    }
  };
  std::thread helper([&] { sort_buckets(0, split); });
  sort_buckets(split, 256);
  helper.join();
}

constexpr std::int64_t parallel_threshold = 1 << 20;

}  // namespace

std::int64_t sortChunkInRuns(result_record* records, std::int64_t count) {
  const std::int64_t half = count / 2;
  const auto sort_run = [](result_record* begin, std::int64_t size) {
    for (std::int64_t i = 0; i < size; ++i) to_sortable(begin[i]);
    radix_sort(begin, size, key_bytes - 1);
    for (std::int64_t i = 0; i < size; ++i) from_sortable(begin[i]);
  };
  if (count < parallel_threshold) {
    // Small chunks (test builds) take the same two-run shape on one thread.
    sort_run(records, half);
    sort_run(records + half, count - half);
    return half;
  }
  std::thread helper(sort_run, records, half);
  sort_run(records + half, count - half);
  helper.join();
  return half;
}

void sortChunk(result_record* records, std::int64_t count) {
  if (count < parallel_threshold) {
    for (std::int64_t i = 0; i < count; ++i) to_sortable(records[i]);
    radix_sort(records, count, key_bytes - 1);
    for (std::int64_t i = 0; i < count; ++i) from_sortable(records[i]);
    return;
  }
  in_two_halves(count, [records](std::int64_t begin, std::int64_t end) {
    for (std::int64_t i = begin; i < end; ++i) to_sortable(records[i]);
  });
  parallel_radix_sort(records, count);
  in_two_halves(count, [records](std::int64_t begin, std::int64_t end) {
    for (std::int64_t i = begin; i < end; ++i) from_sortable(records[i]);
  });
}
