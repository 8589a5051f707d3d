// The deal of rows to ranks: every row to exactly one rank, each rank's
// rows in order.
#include "points/row_share.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>

namespace spectral::search {
namespace {

TEST(RowShare, EveryRowGoesToExactlyOneRankInOrder) {
  for (const std::size_t rows : {0, 1, 63, 64, 65, 1000}) {
    for (const int ranks : {1, 2, 3, 4, 7}) {
      std::set<std::size_t> seen;
      for (int r = 0; r < ranks; ++r) {
        const row_share share(rows, task_share{r, ranks}, 64);
        for (std::size_t k = 0; k < share.count(); ++k) {
          EXPECT_LT(share.row(k), rows);
          EXPECT_TRUE(seen.insert(share.row(k)).second) << rows << " " << ranks;
          if (k > 0) {
            EXPECT_LT(share.row(k - 1), share.row(k));
          }
        }
      }
      EXPECT_EQ(seen.size(), rows) << rows << " rows over " << ranks;
    }
  }
}

}  // namespace
}  // namespace spectral::search
