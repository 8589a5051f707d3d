/*
 * Turns the stored spectra of a catalogue into one distance record per pair of graphs.
 * count_distances checks the disk space, reads array.dat, then fills one block of records at a
 * time on several threads and passes it to both the sort and distances.dat. Both get the pairs in
 * the same order, because a pair's place in that order is what pair_payloads turns back into its
 * two graph numbers. advance_pair and make_records walk the same order, so a change to it has to
 * be made in all three.
 */
#include "counting_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "parallel.h"

#include "external_sort.h"
#include "file_io.h"
#include "progress.h"
#include "distance_record.h"
#include "spectrum_record.h"

namespace spectral::distance {

using runs::result_record;

// The loop has no case for a missing eigenvalue: it reads both arrays up to the larger count, so
// it needs the slots past a spectrum's own count to hold 0. With (-1, 1) and (-2, 0, 2) the sum is
// 1 + 1 + 2 = 4.
long double spectral_distance(const stored_spectrum& first, const stored_spectrum& second) {
  const int count = first.eigenvalue_count > second.eigenvalue_count ? first.eigenvalue_count
                                                                     : second.eigenvalue_count;
  long double sum = 0.0L;
  for (int p = 0; p < count; ++p) sum = sum + std::fabs(first.eigenvalues[p] - second.eigenvalues[p]);
  return sum;
}

std::uint64_t bytes_needed_for_distances(std::int64_t graph_count, const runs::sort_settings& sort) {
  // A negative count is taken as 0. For 1000 graphs there are 499500 pairs, so 15984000 bytes of
  // records before the sort's own files are added.
  const std::uint64_t n = graph_count > 0 ? static_cast<std::uint64_t>(graph_count) : 0;
  const std::uint64_t pairs = n < 2 ? 0 : n * (n - 1) / 2;
  return pairs * runs::records::result_record_size + runs::sort_workspace_bytes(pairs, sort);
}

namespace {

void say_if_orders_mix(const char* tool_name, const std::vector<stored_spectrum>& spectra) {
  for (const stored_spectrum& s : spectra) {
    if (s.eigenvalue_count != spectra.front().eigenvalue_count) {
      std::fflush(stdout);
      std::fprintf(stderr,
                   "%s: the catalogue mixes graphs of different orders; in their distances a missing eigenvalue "
                   "counts as 0\n",
                   tool_name);
      return;
    }
  }
}

// The graph numbers of a pair from its place in the pair order, for the
// sort, which keeps only the distances and their places.
class pair_payloads : public runs::payload_source {
 public:
  // The graph numbers are copied because this object goes to the sort, whose finish() runs after
  // count_distances has returned and its spectra are gone.
  explicit pair_payloads(const std::vector<stored_spectrum>& spectra) {
    const std::int64_t n = static_cast<std::int64_t>(spectra.size());
    numbers_.reserve(spectra.size());
    for (const stored_spectrum& s : spectra) numbers_.push_back(s.graph_number);
    // Row k holds the pairs (k, k+1), ..., (k, n-1); row_start_[n-1] is
    // the number of pairs.
    row_start_.assign(static_cast<std::size_t>(n > 1 ? n : 1), 0);
    // For n = 4 the starts come out as 0, 3, 5, 6: rows of three, two and one pairs, then the
    // total.
    for (std::int64_t k = 0; k + 1 < n; ++k) {
      row_start_[static_cast<std::size_t>(k + 1)] = row_start_[static_cast<std::size_t>(k)] + (n - 1 - k);
    }
    const std::int64_t pairs = row_start_.back();
    // A row to start from for every 2^shift_ pairs, at most about a million.
    while ((pairs >> shift_) > (1 << 20)) ++shift_;
    first_row_.assign(static_cast<std::size_t>((pairs >> shift_) + 1), 0);
    std::int64_t row = 0;
    // Entry b is the row that holds pair b * 2^shift_. The row only moves forward, so one sweep
    // fills the table, and it stops at n - 2, the last row with a pair.
    for (std::size_t b = 0; b < first_row_.size(); ++b) {
      const std::int64_t first = static_cast<std::int64_t>(b) << shift_;
      while (row + 1 < n - 1 && row_start_[static_cast<std::size_t>(row + 1)] <= first) ++row;
      first_row_[b] = static_cast<std::int32_t>(row);
    }
  }

  // On entry the first eight bytes of a record hold its pair's place, lowest byte first; on return
  // they hold the two graph numbers, so the place must be read whole before either is written.
  // With n = 4, place 4 falls in row 1, which starts at 3, and m = 1 + 1 + (4 - 3) = 3: the pair
  // (1, 3).
  void fill_payloads(result_record* out, std::int64_t count) const override {
    const std::int64_t last_row = static_cast<std::int64_t>(row_start_.size()) - 2;
    for (std::int64_t i = 0; i < count; ++i) {
      unsigned char* bytes = out[i].bytes;
      std::uint64_t bits = 0;
      for (int b = 7; b >= 0; --b) bits = bits << 8 | bytes[b];
      const std::int64_t pair = static_cast<std::int64_t>(bits);
      std::int64_t k = first_row_[static_cast<std::size_t>(pair >> shift_)];
      while (k < last_row && row_start_[static_cast<std::size_t>(k + 1)] <= pair) ++k;
      const std::int64_t m = k + 1 + (pair - row_start_[static_cast<std::size_t>(k)]);
      layout::put_int32(bytes + records::first_graph_offset, numbers_[static_cast<std::size_t>(k)]);
      layout::put_int32(bytes + records::second_graph_offset, numbers_[static_cast<std::size_t>(m)]);
    }
  }

 private:
  std::vector<std::int32_t> numbers_;
  std::vector<std::int64_t> row_start_;
  std::vector<std::int32_t> first_row_;
  int shift_ = 12;
};

// The pair `steps` places after (k, m) in the pair order of n graphs.
void advance_pair(std::int64_t& k, std::int64_t& m, std::int64_t steps, std::int64_t n) {
  // Skips whole rows rather than single pairs. n - m includes the step into the next row: with n =
  // 4, three steps from (0, 2) use two to reach (1, 2) and one more to reach (1, 3). One step past
  // the last pair gives (n-1, n), which must not be used as an index.
  while (steps > 0) {
    const std::int64_t left_in_row = n - m;
    if (steps < left_in_row) {
      m += steps;
      return;
    }
    steps -= left_in_row;
    ++k;
    m = k + 1;
  }
}

void make_records(const std::vector<stored_spectrum>& spectra, std::int64_t k, std::int64_t m, std::int64_t count,
                  result_record* block) {
  const std::int64_t n = static_cast<std::int64_t>(spectra.size());
  for (std::int64_t made = 0; made < count; ++made) {
    const stored_spectrum& first = spectra[static_cast<std::size_t>(k)];
    const stored_spectrum& second = spectra[static_cast<std::size_t>(m)];
    unsigned char* record = block[made].bytes;
    std::memset(record, 0, runs::records::result_record_size);
    layout::put_int32(record + records::first_graph_offset, first.graph_number);
    layout::put_int32(record + records::second_graph_offset, second.graph_number);
    layout::put_extended(record + records::distance_offset, spectral_distance(first, second));
    if (++m == n) {
      ++k;
      m = k + 1;
    }
  }
}

}  // namespace

void count_distances(const char* tool_name, std::int64_t graph_count, const runs::sort_settings& settings,
                     runs::sorted_run_builder& sort) {
  std::fputs("Counting distances, please wait...\n", stdout);
  std::fflush(stdout);

  files::check_free_space(bytes_needed_for_distances(graph_count, settings), {"distances.dat", "sort1.dat", "sort2.dat"},
                 "the distances of " + std::to_string(graph_count) + " graphs and their sort");
  const std::vector<stored_spectrum> spectra = catalogue::read_spectra(
      "array.dat", graph_count, catalogue::records::spectrum_record_size);
  say_if_orders_mix(tool_name, spectra);
  // The sort keeps each distance and its place; the graph numbers follow
  // from the place.
  sort.take_payloads_from(std::make_unique<pair_payloads>(spectra));

  // Records are made in blocks, on every thread, and each block goes to
  // the sort and to the distance file.
  files::output_file distances("distances.dat", 1 << 23, true, true);
  const std::int64_t n = static_cast<std::int64_t>(spectra.size());
  const std::uint64_t pairs = n < 2 ? 0 : static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n - 1) / 2;
  console::progress_meter progress("Counting distances", pairs);
  constexpr std::int64_t block_records = 1 << 17;
  std::vector<result_record> block(static_cast<std::size_t>(block_records));
  const int threads = settings.threads;
  std::uint64_t done = 0;
  std::int64_t k = 0;
  std::int64_t m = 1;
  while (done < pairs) {
    const std::int64_t made = static_cast<std::int64_t>(std::min<std::uint64_t>(block_records, pairs - done));
    // Each thread steps its own copy of (k, m) to its part of the block and writes only there. The
    // shared pair may move on only after this call, since the threads read it.
    run_in_parallel(made < 4096 ? 1 : threads, made, [&](std::int64_t begin, std::int64_t end) {
      std::int64_t first_k = k;
      std::int64_t first_m = m;
      advance_pair(first_k, first_m, begin, n);
      make_records(spectra, first_k, first_m, end - begin, block.data() + begin);
    });
    advance_pair(k, m, made, n);
    // The block is refilled on the next turn, so neither receiver may rely on its contents after
    // that.
    sort.add_copies(block.data(), made);
    distances.write(block.data(), static_cast<std::size_t>(made) * runs::records::result_record_size);
    done += static_cast<std::uint64_t>(made);
    progress.update(done);
  }
  distances.close();
  progress.finish();
}

}  // namespace spectral::distance
