#include "kd_index.h"

#include <limits>

#include <nanoflann.hpp>

namespace spectral_search {

namespace {

// The table as nanoflann's data source.
struct table_source {
  const spectra_table& table;
  std::size_t kdtree_get_point_count() const { return table.size(); }
  double kdtree_get_pt(std::size_t g, std::size_t p) const { return table.values(g)[p]; }
  template <typename box>
  bool kdtree_get_bbox(box&) const {
    return false;
  }
};

using metric = nanoflann::L1_Adaptor<double, table_source, double>;
using tree_type = nanoflann::KDTreeSingleIndexAdaptor<metric, table_source, -1, std::uint32_t>;

}  // namespace

struct kd_index::tree {
  explicit tree(const spectra_table& table)
      : source{table}, index(table.dimension(), source, nanoflann::KDTreeSingleIndexAdaptorParams(16)) {
    index.buildIndex();
  }
  table_source source;
  tree_type index;
};

kd_index::kd_index(const spectra_table& table) : table_(table), tree_(std::make_unique<tree>(table)) {}

kd_index::~kd_index() = default;

void kd_index::within(std::size_t g, double radius, std::vector<std::pair<std::uint32_t, double>>& found) const {
  found.clear();
  // eps 0: exact search in the metric; the pruning multiplies by 1.0f.
  nanoflann::SearchParams params(32, 0.0f, false);
  tree_->index.radiusSearch(table_.values(g), radius, found, params);
}

double kd_index::nearest_other(std::size_t g) const {
  // Two nearest: g itself is one of them (or a copy at distance 0).
  std::uint32_t indices[2];
  double distances[2];
  nanoflann::KNNResultSet<double, std::uint32_t> result(2);
  result.init(indices, distances);
  tree_->index.findNeighbors(result, table_.values(g), nanoflann::SearchParams(32, 0.0f, false));
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < result.size(); ++k) {
    if (indices[k] != g && distances[k] < best) best = distances[k];
  }
  return best;
}

}  // namespace spectral_search
