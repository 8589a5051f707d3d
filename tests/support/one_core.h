// Runs a piece of a test as a process allowed one core only, as a
// scheduler's cpuset or mpirun's binding leaves it: the calling thread's
// affinity mask is narrowed to the first core it may use, then restored.
#ifndef SPECTRAL_TESTS_SUPPORT_ONE_CORE_H
#define SPECTRAL_TESTS_SUPPORT_ONE_CORE_H

#include <sched.h>

#include <gtest/gtest.h>

namespace spectral::testing {

// The cores the calling thread may run on now.
inline int allowed_cores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  EXPECT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  return CPU_COUNT(&allowed);
}

template <typename Work>
auto on_one_core(Work&& work) {
  cpu_set_t before;
  CPU_ZERO(&before);
  EXPECT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  auto result = work();
  EXPECT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  return result;
}

}  // namespace spectral::testing

#endif
