/*
 * Collects a file's new contents under a temporary name and renames it into place in commit(), or
 * writes straight into an existing target that is not a regular file. An empty temporary_ marks
 * the second case, and both commit() and the destructor branch on it. Calls run from construction
 * through any number of write() calls to one commit(); without it the destructor discards the
 * temporary file.
 */
#include "replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "directory.h"
#include "interrupt_cleanup.h"
#include "system_calls.h"
#include "system_failure.h"

namespace spectral::files {

namespace {

// The directory of a path and its last component.
std::string directory_of(const std::string& path) {
  // "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string last_component(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The regular file a name stands for, symbolic links followed.
std::string resolved(const std::string& name) {
  char real[PATH_MAX];
  return ::realpath(name.c_str(), real) != nullptr ? std::string(real) : name;
}

}  // namespace

replaced_file::replaced_file(std::string name) : name_(std::move(name)) {
  if (name_.empty() || name_.back() == '/') fail("cannot create " + quoted(name_), EISDIR);
  struct stat info;
  const bool exists = ::stat(name_.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) fail("cannot create " + quoted(name_), EISDIR);
  if (exists && !S_ISREG(info.st_mode)) {
    fd_ = open_retrying(name_, O_WRONLY | O_TRUNC);
    if (fd_ < 0) fail("cannot open " + quoted(name_), errno);
    return;
  }
  target_ = exists ? resolved(name_) : name_;
  // The temporary file sits beside its target because a rename cannot cross file systems.
  temporary_ = directory_of(target_) + "/." + last_component(target_) + ".writing." + process_tag();
  register_temporary_file(temporary_.c_str());
  fd_ = open_retrying(temporary_, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd_ < 0) {
    // A constructor that throws runs no destructor, so the entry is cleared here, with errno saved
    // before other calls can change it.
    const int code = errno;
    forget_temporary_file(temporary_.c_str());
    fail("cannot create " + quoted(name_), code);
  }
  // The file replaced keeps its permissions.
  if (exists) ::fchmod(fd_, info.st_mode & 07777);
}

replaced_file::~replaced_file() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) remove_temporary_file(temporary_.c_str());
}

void replaced_file::fail(const std::string& what, int code) { throw system_failure(name_, what, code); }

void replaced_file::write(const void* data, std::size_t size) {
  if (const int code = write_all(fd_, data, size)) fail("writing " + quoted(name_) + " failed", code);
}

void replaced_file::commit() {
  if (!temporary_.empty() && ::fsync(fd_) != 0) fail("writing " + quoted(name_) + " failed", errno);
  const int fd = fd_;
  // Cleared before the close, so that a throw below does not make the destructor close the
  // descriptor again.
  fd_ = -1;
  // A delayed write error (NFS, say) may show only here.
  if (::close(fd) != 0) fail("writing " + quoted(name_) + " failed", errno);
  if (temporary_.empty()) return;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail("cannot replace " + quoted(name_), errno);
  forget_temporary_file(temporary_.c_str());
  temporary_.clear();
  // The rename itself survives a crash once the directory is synced.
  const int dir = open_retrying(directory_of(target_), O_RDONLY | O_DIRECTORY);
  // A directory that cannot be opened is not an error. A failed sync is, although the new file
  // already stands under its name by then.
  const int code = dir < 0 || ::fsync(dir) == 0 ? 0 : errno;
  if (dir >= 0) ::close(dir);
  if (code != 0) fail("syncing the directory of " + quoted(name_) + " failed", code);
}

}  // namespace spectral::files
