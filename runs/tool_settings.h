// The sizes a tool's run works with.
#ifndef SPECTRAL_RUNS_TOOL_SETTINGS_H
#define SPECTRAL_RUNS_TOOL_SETTINGS_H

#include "external_sort.h"

namespace spectral::runs {

struct tool_settings {
  sort_settings sort;
  int threads = 2;  // for the spectra of the catalogue pass

  // The programs' settings: every core, and the sort's chunk of 10,000,000
  // records unless the environment sets SPECTRAL_SORT_CHUNK_RECORDS (a
  // smaller chunk takes less memory and more temporary files; the result
  // run is "sort1.dat" or "sort2.dat" by the number of chunks).
  static tool_settings for_programs();
};

}  // namespace spectral::runs

#endif
