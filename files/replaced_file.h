// A file written piece by piece that stands under its name only once all of
// it is written: the pieces go to a temporary name in the file's directory
// (".<name>.writing.<host>.<pid>", as write_durably names its own), which
// is synced and renamed over the file at the end, so that a run that fails
// or is interrupted halfway leaves an earlier file of that name as it was.
// The temporary file is registered with interrupt_cleanup.h while it
// exists and removed on every other way out.
//
// A name that is not a regular file (/dev/stdout on a pipe, a terminal, a
// FIFO, /dev/full) is written straight into: a device cannot be replaced
// by a rename, and must not be.  A symbolic link to a regular file has its
// target replaced, the link kept.
//
// Every failure throws spectral::error (kind file) naming the file as given,
// as in "writing \"results.txt\" failed: No space left on device".
#ifndef SPECTRAL_FILES_REPLACED_FILE_H
#define SPECTRAL_FILES_REPLACED_FILE_H

#include <cstddef>
#include <string>

namespace spectral::files {

class replaced_file {
 public:
  // Creates the temporary file (or opens the device) at once, so that a
  // directory that cannot be written is known before any work is done.
  explicit replaced_file(std::string name);
  ~replaced_file();
  replaced_file(const replaced_file&) = delete;
  replaced_file& operator=(const replaced_file&) = delete;

  void write(const void* data, std::size_t size);
  // Syncs the temporary file, renames it over the file and syncs the
  // directory; after it the object writes nothing more.
  void commit();

 private:
  void fail(const std::string& what, int code);

  std::string name_;       // as given: what messages name
  std::string target_;     // the regular file renamed over ("" for a device)
  std::string temporary_;  // "" when writing straight into a device
  int fd_ = -1;
};

}  // namespace spectral::files

#endif
