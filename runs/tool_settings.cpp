/*
 * Gives the tool and its sort one thread count, then lets the environment override the chunk size.
 */
#include "tool_settings.h"

#include <cstdlib>

#include "parallel.h"

namespace spectral::runs {

tool_settings tool_settings::for_programs() {
  tool_settings settings;
  settings.threads = default_thread_count();
  settings.sort.threads = settings.threads;
  if (const char* chunk = std::getenv("SPECTRAL_SORT_CHUNK_RECORDS")) {
    const long long records = std::atoll(chunk);
    // Text with no leading number reads as 0, which keeps the default.
    if (records > 0) settings.sort.chunk_records = records;
  }
  return settings;
}

}  // namespace spectral::runs
