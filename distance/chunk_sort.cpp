// An in-place most-significant-digit radix sort (American flag sort) on the
// ten key bytes, most significant byte first.  The keys are turned into
// their sortable form in place for the sort and turned back afterwards, so
// every record leaves the sort byte-identical to how it came in.
#include "chunk_sort.h"

#include <algorithm>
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

// Sorts records on key bytes digit, digit - 1, ..., 0 (byte 9 is the most
// significant).
void radix_sort(result_record* records, std::int64_t count, int digit) {
  for (;;) {
    if (count <= insertion_limit) {
      insertion_sort(records, count);
      return;
    }
    const std::size_t at = key_at + static_cast<std::size_t>(digit);
    std::int64_t sizes[256] = {};
    for (std::int64_t i = 0; i < count; ++i) ++sizes[records[i].bytes[at]];
    // A digit that every record shares sorts nothing: go on to the next.
    if (sizes[records[0].bytes[at]] == count) {
      if (digit == 0) return;
      --digit;
      continue;
    }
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
    if (digit == 0) return;
    std::int64_t start = 0;
    for (int b = 0; b < 256; ++b) {
      if (sizes[b] > 1) radix_sort(records + start, sizes[b], digit - 1);
      start += sizes[b];
    }
    return;
  }
}

}  // namespace

void sortChunk(result_record* records, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) to_sortable(records[i]);
  radix_sort(records, count, key_bytes - 1);
  for (std::int64_t i = 0; i < count; ++i) from_sortable(records[i]);
}
