// The order in which a split run lists graphs, the same for every number of
// ranks and parts: their place in the input file, or, for graphs from
// nauty-geng (whose places depend on the split), their graph6 form.
#ifndef SPECTRAL_SEARCH_PARTS_CANONICAL_ORDER_H
#define SPECTRAL_SEARCH_PARTS_CANONICAL_ORDER_H

#include "parts/part_records.h"

namespace spectral::search {

struct canonical_order {
  bool by_name;
  bool operator()(const records::record& a, const records::record& b) const {
    return by_name ? a.name < b.name : a.position < b.position;
  }
};

}  // namespace spectral::search

#endif
