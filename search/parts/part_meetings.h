// How a split run's parts travel between ranks without a rank holding more
// than a few of them: sent one at a time to where their graphs belong, or
// met two at a time, so that a rank holds two parts' spectra at once
// rather than every graph's (the way the pair commands run when the
// spectra outgrow a rank's memory).
//
// Each rank meets each of its own parts alone and with each of its other
// own parts; then, in rounds t = 1, 2, ..., rank r passes its parts one at
// a time to rank r + t (mod P), which meets each with each of its own.
// Once (every_way false): rounds up to P/2, and at t = P/2 for even P only
// the lower rank of each couple meets, so every pair of parts meets on
// exactly one rank.  Every way (every_way true): rounds up to P - 1, so
// each rank meets its own parts with every other part, for answers about
// its own graphs.
#ifndef SPECTRAL_SEARCH_PARTS_PART_MEETINGS_H
#define SPECTRAL_SEARCH_PARTS_PART_MEETINGS_H

#include <cstddef>
#include <functional>
#include <vector>

#include "cluster/cluster.h"
#include "parts/part_records.h"
#include "progress_board.h"

namespace spectral::search {

// A meeting: own is this rank's part mine[a]; other is null when own meets
// itself alone, else the other part's records, with b its index in mine
// when it is one of this rank's (else b is no_part).
constexpr std::size_t no_part = static_cast<std::size_t>(-1);
using part_meeting =
    std::function<void(std::size_t a, const byte_buffer& own, const byte_buffer* other, std::size_t b)>;

// load(k) gives part k's records, as often as asked.  Collective; label
// names the pass shown on `board` (null: none).
void meet_parts(const std::vector<int>& mine, const std::function<byte_buffer(int)>& load, bool every_way,
                const cluster& ranks, const char* label, const part_meeting& meet,
                spectral::console::progress_board* board = nullptr);

// The records of this rank's parts sent where route puts them (appending
// each record's bytes to outgoing[rank]), one part a round, so that a rank
// holds one of its parts at a time besides what it receives; what every
// rank sent here is appended to received, a block per round and sender.
// Collective.
void send_part_by_part(const std::vector<int>& mine, const std::function<byte_buffer(int)>& load, const cluster& ranks,
                       const std::function<void(const records::record&, std::vector<byte_buffer>&)>& route,
                       std::vector<byte_buffer>& received);

}  // namespace spectral::search

#endif
