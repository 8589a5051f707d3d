/*
 * Moves whole files through raw descriptors and turns failures into errors that name the file. A
 * durable write fills and syncs a temporary file, renames it, then syncs the directory; the order
 * matters, since a rename ahead of the data could leave a cut-off file under the final name after
 * a crash. The readers share one block loop and differ in what they do with a block and with a
 * missing file.
 */
#include "durable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "directory.h"
#include "interrupt_cleanup.h"
#include "system_calls.h"
#include "system_failure.h"

namespace spectral::files {

namespace {

// An open descriptor, closed however the scope is left.
class descriptor {
 public:
  explicit descriptor(int fd) : fd_(fd) {}
  ~descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; returns 0 or the errno of a failed close (where a
  // delayed write error may show).
  int close() {
    // fd_ is cleared before the close, so that the destructor does not close the same number
    // again, which by then may belong to another file.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Reads the open file to its end, block by block.
void read_blocks(int fd, const std::string& name, const std::function<void(const unsigned char*, std::size_t)>& take) {
  std::vector<unsigned char> block(1 << 20);
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0) {
      // A signal that came before any byte was read is no failure; the read is simply repeated.
      if (errno == EINTR) continue;
      throw system_failure(name, "reading " + quoted(name) + " failed", errno);
    }
    if (got == 0) return;
    take(block.data(), static_cast<std::size_t>(got));
  }
}

void sync_directory(const std::string& dir) {
  const descriptor d(open_retrying(dir, O_RDONLY | O_DIRECTORY));
  if (d.get() < 0 || ::fsync(d.get()) != 0) {
    throw system_failure(dir, "syncing the directory " + quoted(dir) + " failed", errno);
  }
}

// The temporary file's bytes written and synced; throws, the file left
// for the caller to remove.
void write_and_sync(const std::string& temporary, const void* data, std::size_t size) {
  descriptor out(open_retrying(temporary, O_WRONLY | O_CREAT | O_TRUNC));
  if (out.get() < 0) throw system_failure(temporary, "cannot create " + quoted(temporary), errno);
  if (const int code = write_all(out.get(), data, size)) {
    throw system_failure(temporary, "writing " + quoted(temporary) + " failed", code);
  }
  if (::fsync(out.get()) != 0) throw system_failure(temporary, "syncing " + quoted(temporary) + " failed", errno);
  // Closed by hand because the destructor would drop the result, and the rename must not follow a
  // failed close.
  if (const int code = out.close()) throw system_failure(temporary, "writing " + quoted(temporary) + " failed", code);
}

}  // namespace

void write_durably(const std::string& dir, const std::string& name, const void* data, std::size_t size) {
  const std::string final_name = dir + "/" + name;
  const std::string temporary = dir + "/." + name + ".writing." + process_tag();
  // An interrupt before the rename removes the temporary file too.
  register_temporary_file(temporary.c_str());
  try {
    write_and_sync(temporary, data, size);
    if (::rename(temporary.c_str(), final_name.c_str()) != 0) {
      throw system_failure(temporary, "cannot rename " + quoted(temporary) + " to " + quoted(final_name), errno);
    }
  } catch (...) {
    // Reached from a failed write, sync or rename alike; the first error is passed on once the
    // file is gone.
    remove_temporary_file(temporary.c_str());
    throw;
  }
  forget_temporary_file(temporary.c_str());
  // The file already stands under its final name here, so an error from this step does not mean
  // that the file is absent.
  sync_directory(dir);
}

bool read_file_if_present(const std::string& name, std::vector<unsigned char>& out) {
  const descriptor in(open_retrying(name, O_RDONLY));
  if (in.get() < 0) {
    if (errno == ENOENT) return false;
    throw system_failure(name, "cannot open " + quoted(name), errno);
  }
  struct stat info;
  // The size is only a hint that spares reallocations: the loop reads to the end whatever fstat
  // said.
  if (::fstat(in.get(), &info) == 0) out.reserve(out.size() + static_cast<std::size_t>(info.st_size));
  read_blocks(in.get(), name, [&](const unsigned char* block, std::size_t count) {
    out.insert(out.end(), block, block + count);
  });
  return true;
}

void read_file(const std::string& name, std::vector<unsigned char>& out) {
  if (!read_file_if_present(name, out)) throw system_failure(name, "cannot open " + quoted(name), ENOENT);
}

void for_each_block(const std::string& name, const std::function<void(const unsigned char*, std::size_t)>& take) {
  const descriptor in(open_retrying(name, O_RDONLY));
  if (in.get() < 0) throw system_failure(name, "cannot open " + quoted(name), errno);
  read_blocks(in.get(), name, take);
}

void append_to_file(const std::string& name, const void* data, std::size_t size) {
  descriptor out(open_retrying(name, O_WRONLY | O_CREAT | O_APPEND));
  if (out.get() < 0) throw system_failure(name, "cannot open " + quoted(name), errno);
  // Nothing is synced here, so unlike write_durably a return does not promise that the data is on
  // the disk.
  if (const int code = write_all(out.get(), data, size)) {
    throw system_failure(name, "writing " + quoted(name) + " failed", code);
  }
  if (const int code = out.close()) throw system_failure(name, "writing " + quoted(name) + " failed", code);
}

}  // namespace spectral::files
