#include "directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "interrupt_cleanup.h"
#include "system_failure.h"

namespace spectral::files {

std::string process_tag() {
  char host[256] = "host";
  ::gethostname(host, sizeof host - 1);
  return std::string(host) + "." + std::to_string(::getpid());
}

void make_directory(const std::string& path, const std::string& what) {
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    throw system_failure(path, "cannot create " + what + " " + quoted(path), errno);
  }
}

bool file_exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

std::vector<std::string> directory_names(const std::string& path) {
  DIR* listing = ::opendir(path.c_str());
  if (listing == nullptr) throw system_failure(path, "cannot read the directory " + quoted(path), errno);
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int code = errno;
  ::closedir(listing);
  if (code != 0) throw system_failure(path, "cannot read the directory " + quoted(path), code);
  return names;
}

void remove_file(const std::string& path) { ::unlink(path.c_str()); }

// Registered before it is made, so that an interrupt at any moment of its
// life removes it with whatever it holds (a file cut off halfway included).
private_directory::private_directory(std::string path, const std::string& what) : path_(std::move(path)) {
  register_temporary_directory(path_.c_str());
  if (::mkdir(path_.c_str(), 0700) != 0) {
    const int code = errno;
    forget_temporary_directory(path_.c_str());
    throw system_failure(path_, "cannot create " + what + " " + quoted(path_), code);
  }
}

// Nothing here may throw: the files go one by one, and the directory once
// empty; what cannot be removed is left (a destructor has no one to tell).
private_directory::~private_directory() {
  try {
    for (const std::string& name : directory_names(path_)) remove_file(path_ + "/" + name);
  } catch (...) {
  }
  ::rmdir(path_.c_str());
  forget_temporary_directory(path_.c_str());
}

}  // namespace spectral::files
