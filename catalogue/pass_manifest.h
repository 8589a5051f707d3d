// The catalogue pass's summary as a run manifest keeps it, so that a run
// that reuses the files ends with the same status and words as the run
// that wrote them.
#ifndef SPECTRAL_CATALOGUE_PASS_MANIFEST_H
#define SPECTRAL_CATALOGUE_PASS_MANIFEST_H

#include <string>
#include <vector>

#include "catalogue_pass.h"
#include "run_manifest.h"

namespace spectral::catalogue {

// The manifest of a finished run: the program, the catalogue, the pass's
// summary, the run file holding the result and the files as they stand.
// Throws spectral::error when a file's size cannot be found.
inline console::run_manifest finished_run_manifest(const std::string& program, const std::string& catalogue,
                                                   const console::catalogue_fingerprint& fingerprint,
                                                   const catalogue_pass_summary& pass, const std::string& result,
                                                   const std::vector<std::string>& files) {
  console::run_manifest manifest;
  manifest.program = program;
  manifest.catalogue = catalogue;
  manifest.fingerprint = fingerprint;
  manifest.complete = pass.complete;
  manifest.kept = pass.stored;
  manifest.skipped = pass.skipped;
  manifest.last_line = pass.last_line;
  // One line in the manifest: a header never holds a line feed.
  manifest.last_header = pass.last_header;
  manifest.result = result;
  manifest.files = console::sizes_of(files);
  return manifest;
}

inline catalogue_pass_summary manifest_summary(const console::run_manifest& manifest) {
  catalogue_pass_summary pass;
  pass.complete = manifest.complete;
  pass.stored = manifest.kept;
  pass.skipped = manifest.skipped;
  pass.last_line = manifest.last_line;
  pass.last_header = manifest.last_header;
  return pass;
}

}  // namespace spectral::catalogue

#endif
