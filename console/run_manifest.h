// The run manifest: what a finished run of a tool wrote, so that a later
// run with --reuse can go straight to the menu when nothing has changed.
//
// "run_manifest.txt" is text, one item to a line, in this order:
//
//   spectral run manifest 1
//   program <the program's name>
//   catalogue <file name> <size in bytes> sha256:<64 hex digits of its bytes>
//   pass <complete 0|1> <graphs kept> <graphs skipped> <header line where the pass ended early, or 0>
//   last_header <that graph's header, possibly empty>
//   result <the run file that holds the sorted records>
//   file <name> <size in bytes>            (one line per file the passes wrote)
//   end
//
// It is removed when a run starts, before any output file is truncated,
// and written last, once every listed file is closed, through a temporary
// file that is synced and then renamed over it: an interrupted run leaves
// no manifest, and a manifest is never half written.
#ifndef SPECTRAL_CONSOLE_RUN_MANIFEST_H
#define SPECTRAL_CONSOLE_RUN_MANIFEST_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace spectral::console {

inline constexpr const char* run_manifest_name = "run_manifest.txt";

struct catalogue_fingerprint {
  std::uint64_t size = 0;
  std::string sha256;  // lower-case hex
  bool operator==(const catalogue_fingerprint& o) const { return size == o.size && sha256 == o.sha256; }
};

struct run_manifest {
  std::string program;
  std::string catalogue;
  catalogue_fingerprint fingerprint;
  bool complete = true;
  std::int64_t kept = 0;
  std::int64_t skipped = 0;
  std::int64_t last_line = 0;
  std::string last_header;
  std::string result;
  std::vector<std::pair<std::string, std::uint64_t>> files;  // name, size
};

// Size and SHA-256 of the file's bytes.  Throws spectral::error.
catalogue_fingerprint fingerprint_of(const std::string& name);

// Removes the manifest of an earlier run (none there is fine).  Throws
// spectral::error when it cannot be removed.
void remove_run_manifest();

// The size of each named file as it stands now.  Throws spectral::error.
std::vector<std::pair<std::string, std::uint64_t>> sizes_of(const std::vector<std::string>& names);

// Writes the manifest atomically.  Throws spectral::error.
void write_run_manifest(const run_manifest& manifest);

// Reads the manifest in the working directory and compares it with this
// program, this catalogue and the files as they stand.  Returns "" and
// fills `found` when the files can be used, or why they cannot.
std::string why_not_reusable(const std::string& program, const std::string& catalogue,
                             const catalogue_fingerprint& fingerprint, run_manifest& found);

}  // namespace spectral::console

#endif
