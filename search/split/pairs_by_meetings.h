// below and nearest over the pairs of parts met two at a time
// (part_meetings.h), for spectra that outgrow what one rank may hold: a
// rank holds two parts' spectra and the pairs it has found, never every
// graph's spectrum.  A meeting finds the pairs within a radius among the
// graphs of its parts, in a table of the two in canonical order, and keeps
// those with one graph in each part (or all, for a part met alone): every
// pair of graphs is found on exactly one rank.
//
// below lists its pairs through runs on the spill disk (pair_runs.h), so a
// rank holds a bounded part of them however many there are.  nearest K
// goes round as one process does (commands/nearest.h): the pairs
// within the slack first; if fewer than K are surely among the K nearest,
// the radius is the 2K-th least distance of a graph to its nearest other
// graph (found over meetings of every part with every other), and then
// doubles until K pairs are sure.  --min D leaves out the pairs at d <= D
// (plus the tolerance) as one pass does: below by its rule (kept_below),
// nearest counting them as met but never keeping them.
#ifndef SPECTRAL_SEARCH_SPLIT_PAIRS_BY_MEETINGS_H
#define SPECTRAL_SEARCH_SPLIT_PAIRS_BY_MEETINGS_H

#include <functional>
#include <vector>

#include "cluster/cluster.h"
#include "commands/near_pairs.h"
#include "parts/run_request.h"
#include "split/pair_report.h"

namespace spectral::search {

// mine: the parts this rank answers from; load(k) gives part k's records
// (as often as asked); a below listing's runs go to spill (pair_report.h).
// chosen.what is below or nearest.
void split_pairs_by_blocks(const run_request& chosen, const std::vector<int>& mine,
                           const std::function<byte_buffer(int)>& load, const cluster& ranks,
                           const listing_spill& spill, pair_sink& sink);

}  // namespace spectral::search

#endif
