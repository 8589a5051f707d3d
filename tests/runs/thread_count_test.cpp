// The default thread count follows the cores the process is allowed, not
// the machine's: restricted to one core it is one.
#include <gtest/gtest.h>

#include "one_core.h"
#include "parallel.h"

namespace {

TEST(DefaultThreadCount, FollowsTheAffinityMask) {
  EXPECT_EQ(spectral::default_thread_count(), spectral::testing::allowed_cores());
  EXPECT_EQ(spectral::testing::on_one_core([] { return spectral::default_thread_count(); }), 1);
}

}  // namespace
