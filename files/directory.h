// Directories: made, listed, and a private one removed with its files.
// Failures throw spectral::error (kind file) naming the directory and the
// system's reason.
#ifndef SPECTRAL_FILES_DIRECTORY_H
#define SPECTRAL_FILES_DIRECTORY_H

#include <string>
#include <vector>

namespace spectral::files {

// "<host>.<pid>": a tag no other process of a job spread over several hosts
// carries at the same time, for the names of a process's own files.
std::string process_tag();

// Makes the directory (mode 0755 before the umask) unless it exists;
// `what` names it in the message ("cannot create the checkpoint directory
// \"ck\": Permission denied").
void make_directory(const std::string& path, const std::string& what);

bool file_exists(const std::string& path);

// The names of the directory's entries, "." and ".." left out, in no
// particular order.
std::vector<std::string> directory_names(const std::string& path);

// Removes a file if it can, for clearing up: a failure (the file already
// gone, say) is left unreported.
void remove_file(const std::string& path);

// A directory of this process alone (mode 0700; one already there is a
// failure, never shared), removed with every file in it when the object is
// destroyed: at the end of a run and when an exception unwinds it, and by
// the handler of interrupt_cleanup.h when a signal ends the run.
class private_directory {
 public:
  // `what` names it in the message when it cannot be made.
  private_directory(std::string path, const std::string& what);
  ~private_directory();
  private_directory(const private_directory&) = delete;
  private_directory& operator=(const private_directory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace spectral::files

#endif
