/*
 * Moves parts between ranks a part at a time, so that a rank need not load all its parts at once.
 * meet_parts brings parts together in pairs, first a rank's own and then those passed around the
 * ring of ranks; send_part_by_part lets a callback spread each record over the ranks. Both call
 * all_to_all in rounds, and every rank must make the same number of calls, whatever number of
 * parts it holds.
 */
#include "parts/part_meetings.h"

#include <algorithm>

#include "parts/part_records.h"
#include "progress.h"

namespace spectral::search {

void meet_parts(const std::vector<int>& mine, const std::function<byte_buffer(int)>& load, bool every_way,
                const cluster& ranks, const char* label, const part_meeting& meet,
                spectral::console::progress_board* board) {
  const int p_count = ranks.size();
  const int rank = ranks.rank();
  std::vector<std::uint64_t> parts(static_cast<std::size_t>(p_count), 0);
  parts[static_cast<std::size_t>(rank)] = mine.size();
  parts = sum_over_ranks(ranks, parts);
  const auto parts_of = [&](int r) { return parts[static_cast<std::size_t>((r + p_count) % p_count)]; };
  // In round t a rank's parts go t ranks onward, so half the ring is enough when one meeting
  // serves both sides. With 5 ranks, rank 0 is passed the parts of 4 and 3, and its own go to 1
  // and 2. With 4 ranks, round 2 pairs 0 with 2, and only rank 0 does the meeting.
  const int last_round = every_way ? p_count - 1 : p_count / 2;
  // Whether rank r meets the parts it is passed at round t: not, once, the
  // upper of two ranks that face each other at t = P/2.
  const auto meets_at = [&](int r, int t) { return every_way || !(p_count % 2 == 0 && 2 * t == p_count && r >= t); };

  // Each own part alone plus each pair of them: 3 parts give 3 + 3 = 6 steps.
  std::uint64_t steps = mine.size() * (mine.size() + 1) / 2;
  for (int t = 1; t <= last_round; ++t) {
    if (meets_at(rank, t)) steps += mine.size() * parts_of(rank - t);
  }
  spectral::console::progress_meter shown(board, label, steps);
  std::uint64_t done = 0;
  for (std::size_t a = 0; a < mine.size(); ++a) {
    const byte_buffer own = load(mine[a]);
    meet(a, own, nullptr, no_part);
    shown.update(++done);
    for (std::size_t b = a + 1; b < mine.size(); ++b) {
      const byte_buffer other = load(mine[b]);
      meet(a, own, &other, b);
      shown.update(++done);
    }
  }
  // The largest number of parts on a rank; ranks with fewer still join each exchange, with empty
  // buffers.
  const std::uint64_t rounds = *std::max_element(parts.begin(), parts.end());
  for (int t = 1; t <= last_round; ++t) {
    const int to = (rank + t) % p_count;
    const int from = (rank - t + p_count) % p_count;
    for (std::uint64_t i = 0; i < rounds; ++i) {
      std::vector<byte_buffer> outgoing(static_cast<std::size_t>(p_count));
      // The sender applies the receiver's own test, so no part is loaded for a rank that would not
      // meet it.
      if (i < mine.size() && meets_at(to, t)) outgoing[static_cast<std::size_t>(to)] = load(mine[i]);
      std::vector<byte_buffer> incoming = ranks.all_to_all(std::move(outgoing));
      // Skipping is possible only after the exchange, which all ranks must enter.
      if (!meets_at(rank, t) || i >= parts_of(from)) continue;
      const byte_buffer visiting = std::move(incoming[static_cast<std::size_t>(from)]);
      // Frees the remaining buffers before this rank's own parts are loaded beside the visitor.
      std::vector<byte_buffer>().swap(incoming);
      for (std::size_t a = 0; a < mine.size(); ++a) {
        meet(a, load(mine[a]), &visiting, no_part);
        shown.update(++done);
      }
    }
  }
  shown.finish();
}

void send_part_by_part(const std::vector<int>& mine, const std::function<byte_buffer(int)>& load, const cluster& ranks,
                       const std::function<void(const records::record&, std::vector<byte_buffer>&)>& route,
                       std::vector<byte_buffer>& received) {
  std::vector<std::uint64_t> counts(static_cast<std::size_t>(ranks.size()), 0);
  counts[static_cast<std::size_t>(ranks.rank())] = mine.size();
  counts = sum_over_ranks(ranks, counts);
  const std::uint64_t rounds = *std::max_element(counts.begin(), counts.end());
  for (std::uint64_t i = 0; i < rounds; ++i) {
    std::vector<byte_buffer> outgoing(static_cast<std::size_t>(ranks.size()));
    if (i < mine.size()) {
      const byte_buffer part = load(mine[i]);
      records::reader read(part, "a part");
      for (records::record r; read.next(r);) route(r, outgoing);
    }
    for (byte_buffer& theirs : ranks.all_to_all(std::move(outgoing))) {
      if (!theirs.empty()) received.push_back(std::move(theirs));
    }
  }
}

}  // namespace spectral::search
