// The default thread count follows the cores the process is allowed, not
// the machine's: restricted to one core it is one.
#include <sched.h>

#include <gtest/gtest.h>

#include "parallel.h"

namespace {

TEST(DefaultThreadCount, FollowsTheAffinityMask) {
  cpu_set_t before;
  CPU_ZERO(&before);
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(spectral::default_thread_count(), CPU_COUNT(&before));

  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int restricted = spectral::default_thread_count();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(restricted, 1);
}

}  // namespace
