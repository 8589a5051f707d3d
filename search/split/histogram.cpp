/*
 * Counts the histogram of a split run in two passes over the parts. The first reduces each part to
 * a histogram_frame and exchanges the frames, so that every rank derives the same dimension,
 * varying coordinates and bins. The second meets the parts in pairs and counts their blocks, and
 * the bins are summed over the ranks before rank 0 writes them.
 */
#include "split/histogram.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "parts/part_records.h"
#include "parts/part_meetings.h"
#include "points/spectra_table.h"

namespace spectral::search {

namespace {

// The spectra of one part, every row `dimension` wide (at least the
// part's own largest order).
spectra_table part_table(const byte_buffer& part, int dimension) {
  // The records are read in full before the table is made, because its width must be known first.
  records::reader read(part, "the spectra");
  std::vector<records::record> graphs;
  for (records::record g; read.next(g);) {
    graphs.push_back(g);
    // A width of 1 thus grows to the part's own largest order, while the shared dimension is
    // already large enough and stays, giving all blocks the same width.
    dimension = std::max(dimension, records::spectrum_order(g));
  }
  spectra_table table(dimension);
  std::int64_t ticks[max_order];
  for (const records::record& g : graphs) {
    const int order = records::spectrum_order(g);
    for (int p = 0; p < order; ++p) ticks[p] = records::spectrum_tick(g, p);
    table.append(ticks, order, g.number);
  }
  return table;
}

}  // namespace

void histogram_frame::add(const spectra_table& table) {
  // An empty table must leave the frame alone: the loop below would otherwise put a 0 into ranges
  // no graph of it reaches, turning 3 to 7 into 0 to 7.
  if (table.size() == 0) return;
  graphs += table.size();
  dimension = std::max<std::uint64_t>(dimension, static_cast<std::uint64_t>(table.dimension()));
  largest_abs_sum = std::max(largest_abs_sum, table.largest_abs_sum());
  tick_ranges(table, least, most);
  // Graphs of this table read as 0 in the coordinates past its width once padded to the shared
  // dimension. If its width is 5 and another part gave coordinate 5 the range 2 to 4, the range
  // becomes 0 to 4.
  for (std::size_t p = static_cast<std::size_t>(table.dimension()); p < least.size(); ++p) {
    least[p] = std::min<std::int64_t>(least[p], 0);
    most[p] = std::max<std::int64_t>(most[p], 0);
  }
}

spectral::layout::bytes histogram_frame::bytes() const {
  using namespace frame_bytes;
  spectral::layout::bytes out(size);
  std::uint64_t sum_bits;
  std::memcpy(&sum_bits, &largest_abs_sum, sizeof sum_bits);
  spectral::layout::put_uint64(out.data() + graphs_offset, graphs);
  spectral::layout::put_uint64(out.data() + dimension_offset, dimension);
  spectral::layout::put_uint64(out.data() + sum_offset, sum_bits);
  for (std::size_t p = 0; p < static_cast<std::size_t>(max_order); ++p) {
    unsigned char* range = out.data() + ranges_offset + range_size * p;
    spectral::layout::put_uint64(range, static_cast<std::uint64_t>(least[p]));
    spectral::layout::put_uint64(range + 8, static_cast<std::uint64_t>(most[p]));
  }
  return out;
}

void histogram_frame::add(const spectral::layout::bytes& theirs) {
  using namespace frame_bytes;
  graphs += spectral::layout::get_uint64(theirs.data() + graphs_offset);
  dimension = std::max(dimension, spectral::layout::get_uint64(theirs.data() + dimension_offset));
  const std::uint64_t sum_bits = spectral::layout::get_uint64(theirs.data() + sum_offset);
  double sum;
  std::memcpy(&sum, &sum_bits, sizeof sum);
  largest_abs_sum = std::max(largest_abs_sum, sum);
  for (std::size_t p = 0; p < static_cast<std::size_t>(max_order); ++p) {
    const unsigned char* range = theirs.data() + ranges_offset + range_size * p;
    // A rank without graphs sends the starting values, the largest int64 as least and the smallest
    // as most, which change nothing here.
    least[p] = std::min(least[p], static_cast<std::int64_t>(spectral::layout::get_uint64(range)));
    most[p] = std::max(most[p], static_cast<std::int64_t>(spectral::layout::get_uint64(range + 8)));
  }
}

histogram_bins summed_over_ranks(histogram_bins bins, const cluster& ranks) {
  if (ranks.size() == 1) return bins;
  std::vector<std::uint64_t> values = bins.counts;
  // The exact decisions ride as one more element at the end of the counts, so a single sum covers
  // both; they are taken off again before the counts go back.
  values.push_back(bins.exact_decisions);
  values = sum_over_ranks(ranks, values);
  bins.exact_decisions = values.back();
  values.pop_back();
  bins.counts = std::move(values);
  return bins;
}

void split_histogram(const run_request& chosen, const std::vector<int>& mine, const std::function<byte_buffer(int)>& load,
                     const cluster& ranks, histogram_sink& sink) {
  histogram_frame frame;
  // Each table is dropped once its frame is taken, so this pass holds one part's table at a time.
  for (const int k : mine) frame.add(part_table(load(k), 1));
  {
    const std::vector<byte_buffer> all = ranks.all_gather(frame.bytes());
    // The gathered frames include this rank's own, so the sum starts afresh. With ranks of 4 and 6
    // graphs the total is 10; keeping the old frame would make it 14 on the second.
    frame = histogram_frame();
    for (const byte_buffer& theirs : all) frame.add(theirs);
  }
  const int dimension = static_cast<int>(frame.dimension);
  frame.least.resize(static_cast<std::size_t>(dimension));
  frame.most.resize(static_cast<std::size_t>(dimension));
  // A coordinate equal in all graphs adds nothing to a distance, so the blocks leave it out. The
  // list comes from the shared frame and is therefore the same for every block on every rank.
  const std::vector<int> varying = varying_coordinates(frame.least, frame.most);
  histogram_count counted(chosen.distance, frame.largest_abs_sum, static_cast<int>(varying.size()), chosen.threads);
  const auto block_of = [&](const byte_buffer& part) { return histogram_block(part_table(part, dimension), varying); };
  meet_parts(mine, load, false, ranks, "histogram",
             [&](std::size_t, const byte_buffer& own, const byte_buffer* other, std::size_t) {
               const histogram_block rows = block_of(own);
               // A part met alone is counted against itself, and the flag says that both sides are
               // the same block.
               if (other == nullptr) {
                 counted.count(rows, rows, true, nullptr);
               } else {
                 counted.count(rows, block_of(*other), false, nullptr);
               }
             },
             chosen.progress);
  // The sum is collective, so every rank must reach it before all but rank 0 stop.
  const histogram_bins bins = summed_over_ranks(counted.bins(frame.graphs), ranks);
  if (ranks.is_root()) sink.write(bins, chosen.input);
}

}  // namespace spectral::search
