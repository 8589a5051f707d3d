/*
 * Repeats open and write calls that a signal interrupts and hands other failures back as errno
 * values.
 */
#include "system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace spectral::files {

int open_retrying(const std::string& name, int flags) {
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int write_all(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, at, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    // After a short write the rest follows: 4 of 10 bytes taken leave 6.
    at += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace spectral::files
