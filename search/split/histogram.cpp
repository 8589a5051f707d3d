#include "split/histogram.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "commands/histogram.h"
#include "parts/part_records.h"
#include "parts/part_meetings.h"
#include "points/spectra_table.h"

namespace spectral::search {

namespace {

// The spectra of one part, every row `dimension` wide (at least the
// part's own largest order).
spectra_table part_table(const byte_buffer& part, int dimension) {
  records::reader read(part, "the spectra");
  std::vector<records::record> graphs;
  for (records::record g; read.next(g);) {
    graphs.push_back(g);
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

// What the bins depend on over all graphs: how many, the largest order, the
// largest absolute sum, and each coordinate's range (0 past a graph's
// order, as the padded table holds it).
struct histogram_frame {
  std::uint64_t graphs = 0;
  std::uint64_t dimension = 1;
  double largest_abs_sum = 0;
  std::vector<std::int64_t> least = std::vector<std::int64_t>(max_order, std::numeric_limits<std::int64_t>::max());
  std::vector<std::int64_t> most = std::vector<std::int64_t>(max_order, std::numeric_limits<std::int64_t>::min());

  void add(const spectra_table& table) {
    if (table.size() == 0) return;
    graphs += table.size();
    dimension = std::max<std::uint64_t>(dimension, static_cast<std::uint64_t>(table.dimension()));
    largest_abs_sum = std::max(largest_abs_sum, table.largest_abs_sum());
    tick_ranges(table, least, most);
    for (std::size_t p = static_cast<std::size_t>(table.dimension()); p < least.size(); ++p) {
      least[p] = std::min<std::int64_t>(least[p], 0);
      most[p] = std::max<std::int64_t>(most[p], 0);
    }
  }

  byte_buffer bytes() const {
    byte_buffer out(8 * (3 + 2 * static_cast<std::size_t>(max_order)));
    std::uint64_t sum_bits;
    std::memcpy(&sum_bits, &largest_abs_sum, sizeof sum_bits);
    records::put_u64(out.data(), graphs);
    records::put_u64(out.data() + 8, dimension);
    records::put_u64(out.data() + 16, sum_bits);
    for (std::size_t p = 0; p < static_cast<std::size_t>(max_order); ++p) {
      records::put_u64(out.data() + 24 + 16 * p, static_cast<std::uint64_t>(least[p]));
      records::put_u64(out.data() + 32 + 16 * p, static_cast<std::uint64_t>(most[p]));
    }
    return out;
  }

  void add(const byte_buffer& theirs) {
    graphs += records::get_u64(theirs.data());
    dimension = std::max(dimension, records::get_u64(theirs.data() + 8));
    const std::uint64_t sum_bits = records::get_u64(theirs.data() + 16);
    double sum;
    std::memcpy(&sum, &sum_bits, sizeof sum);
    largest_abs_sum = std::max(largest_abs_sum, sum);
    for (std::size_t p = 0; p < static_cast<std::size_t>(max_order); ++p) {
      least[p] = std::min(least[p], static_cast<std::int64_t>(records::get_u64(theirs.data() + 24 + 16 * p)));
      most[p] = std::max(most[p], static_cast<std::int64_t>(records::get_u64(theirs.data() + 32 + 16 * p)));
    }
  }
};

}  // namespace

void split_histogram(const run_request& chosen, const std::vector<int>& mine, const std::function<byte_buffer(int)>& load,
                     const cluster& ranks, result_output& out) {
  histogram_frame frame;
  for (const int k : mine) frame.add(part_table(load(k), 1));
  {
    const std::vector<byte_buffer> all = ranks.all_gather(frame.bytes());
    frame = histogram_frame();
    for (const byte_buffer& theirs : all) frame.add(theirs);
  }
  const int dimension = static_cast<int>(frame.dimension);
  frame.least.resize(static_cast<std::size_t>(dimension));
  frame.most.resize(static_cast<std::size_t>(dimension));
  const std::vector<int> varying = varying_coordinates(frame.least, frame.most);
  histogram_count counted(chosen.distance, frame.largest_abs_sum, static_cast<int>(varying.size()), chosen.threads);
  const auto block_of = [&](const byte_buffer& part) { return histogram_block(part_table(part, dimension), varying); };
  meet_parts(mine, load, false, ranks, "histogram",
             [&](std::size_t, const byte_buffer& own, const byte_buffer* other, std::size_t) {
               const histogram_block rows = block_of(own);
               if (other == nullptr) {
                 counted.count(rows, rows, true, 0, 1, nullptr);
               } else {
                 counted.count(rows, block_of(*other), false, 0, 1, nullptr);
               }
             });
  counted.write(frame.graphs, chosen.input, ranks, out);
}

}  // namespace spectral::search
