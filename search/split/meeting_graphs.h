// The graphs of a meeting of parts (parts/part_meetings.h) as one table,
// and the filter that keeps the pairs the meeting answers for: with one
// graph in each part, or every pair of a part met alone.  Every pair of
// graphs of a run is then answered by exactly one meeting.
#ifndef SPECTRAL_SEARCH_SPLIT_MEETING_GRAPHS_H
#define SPECTRAL_SEARCH_SPLIT_MEETING_GRAPHS_H

#include <vector>

#include "commands/near_pairs.h"
#include "parts/part_records.h"
#include "points/spectra_table.h"

namespace spectral::search {

// The graphs of a meeting in canonical order, and which of them came from
// the own part; they point into the parts' bytes.
struct meeting_graphs {
  std::vector<records::record> graphs;
  std::vector<bool> own;
  spectra_table table{1};
};

// own and other (null for a part met alone) as a meeting's table.
meeting_graphs graphs_of(const byte_buffer& own, const byte_buffer* other, bool from_geng);

// A meeting's filter: one graph from each part (none for a part met alone).
// The filter refers to met, which must outlive it.
pair_filter across_parts(const meeting_graphs& met, const byte_buffer* other);

}  // namespace spectral::search

#endif
