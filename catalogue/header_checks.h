// What a header line tells beyond its graph number, for the catalogue
// pass's warnings: the order it states, and whether the text looks like
// something other than a catalogue (graph6, an edge list).
#ifndef SPECTRAL_CATALOGUE_HEADER_CHECKS_H
#define SPECTRAL_CATALOGUE_HEADER_CHECKS_H

#include <cstdint>
#include <string>

namespace spectral::catalogue {

// True when digits stand before the header's first comma (or anywhere, for
// a header without a comma): the header names a graph number.
bool has_graph_number(const std::string& header);

// The k of the first "n = k" in the header ("n" as a word of its own, blanks
// around "=" optional), or -1 when there is none.
std::int64_t stated_order(const std::string& header);

// A line that is a graph6 string (bytes 63 to 126 only, possibly after
// ">>graph6<<", as long as its order makes it), and one that is an edge
// "u v" (two whole numbers).
bool looks_like_graph6(const std::string& header);
bool looks_like_edge(const std::string& header);

}  // namespace spectral::catalogue

#endif
