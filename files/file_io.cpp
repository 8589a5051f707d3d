/*
 * Gives the program its files over raw descriptors, so that a failed system call becomes an
 * exception naming the file. Bulk output fills one block while an optional thread writes another,
 * and bulk input can bypass the page cache through a second descriptor. The text classes put
 * standard streams over small buffers that remember an errno for check() to throw, since a stream
 * itself only shows that it failed or ended. Output must be finished with close() to learn whether
 * it succeeded: the destructors report nothing. Where direct transfers are refused, the object
 * goes on through the page cache.
 */
#include "file_io.h"

#include "system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace spectral::files {

namespace {

int open_or_throw(const std::string& name, int flags, const char* what) {
  const int fd = open_retrying(name, flags);
  if (fd < 0) throw error::from_errno(name, what);
  return fd;
}

// O_TRUNC empties an existing file of that name at the open, before anything new is written.
constexpr int create_flags = O_WRONLY | O_CREAT | O_TRUNC;

}  // namespace

// ----------------------------------------------------------------- byte_block

constexpr std::size_t direct_alignment = 4096;

// aligned_alloc wants a multiple of the alignment, so a size of 5000 allocates 8192 bytes while
// size_ keeps 5000. Size 0 allocates nothing and leaves data_ null.
byte_block::byte_block(std::size_t size) : data_(nullptr), size_(size) {
  if (size == 0) return;
  const std::size_t rounded = (size + direct_alignment - 1) / direct_alignment * direct_alignment;
  char* p = static_cast<char*>(std::aligned_alloc(direct_alignment, rounded));
  if (p == nullptr) throw std::bad_alloc();
  data_.reset(p);
}

// Memory from aligned_alloc has to go back through free, not delete.
void byte_block::release::operator()(char* p) const { std::free(p); }

namespace {

// Direct transfers on or off for an open descriptor; false when the file
// system refuses them.
bool set_direct(int fd, bool on) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  // F_SETFL replaces the status flags as a set, so the present ones are read first and only
  // O_DIRECT is changed.
  return ::fcntl(fd, F_SETFL, on ? (flags | O_DIRECT) : (flags & ~O_DIRECT)) == 0;
}

// Writes a buffer that may go to the device directly: whole aligned blocks
// only; the rest of the file, or a refusal, turns direct transfers off for
// good and writes through the page cache.  Returns 0 or an errno.
int write_maybe_direct(int fd, bool& direct, const char* data, std::size_t size) {
  // A size of 8192 may go directly, 10000 may not (1808 bytes over). After such a write the file
  // offset is no longer aligned, which is why direct transfers stay off.
  if (direct && size % direct_alignment != 0) {
    set_direct(fd, false);
    direct = false;
  }
  if (direct) {
    const int code = write_all(fd, data, size);
    // EINVAL is taken as the refusal of a direct transfer; any other result, success included, is
    // final.
    if (code != EINVAL) return code;
    set_direct(fd, false);
    direct = false;
  }
  return write_all(fd, data, size);
}

}  // namespace

// ---------------------------------------------------------------- output_file

// The writing thread and the buffer it is writing.  The caller fills
// buffer_ while the thread writes `spare`; hand_over() waits for the thread
// to finish the previous one, then swaps.
struct output_file::background {
  std::mutex lock;
  std::condition_variable changed;
  byte_block spare;
  std::size_t pending = 0;  // bytes of spare to be written; 0 when idle
  // Once set it stays set: later blocks are not written, but pending is still cleared, so that a
  // waiting caller wakes and sees the error.
  int error = 0;
  bool stop = false;
  bool direct = false;  // touched by the writing thread only
  std::thread thread;

  background(int fd, std::size_t size, bool bypassing_cache) : spare(size) {
    direct = bypassing_cache && set_direct(fd, true);
    // Started last, because the thread uses the lock, spare and direct from its first moment.
    thread = std::thread([this, fd] {
      std::unique_lock<std::mutex> guard(lock);
      for (;;) {
        changed.wait(guard, [this] { return pending > 0 || stop; });
        // A stop is obeyed only when nothing is pending, so a block already handed over is still
        // dealt with before the join.
        if (pending == 0 && stop) return;
        const std::size_t size = pending;
        // The write runs without the lock. The caller leaves spare alone meanwhile, since it swaps
        // only after seeing pending at 0.
        guard.unlock();
        const int result = error == 0 ? write_maybe_direct(fd, direct, spare.data(), size) : 0;
        guard.lock();
        if (result != 0) error = result;
        pending = 0;
        changed.notify_all();
      }
    });
  }
  // Waits until the thread is idle; returns the first error it met.
  int wait_idle() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return pending == 0; });
    return error;
  }
  ~background() {
    {
      std::lock_guard<std::mutex> guard(lock);
      stop = true;
    }
    changed.notify_all();
    thread.join();
  }
};

output_file::output_file(std::string name, std::size_t buffer_size, bool in_background, bool bypassing_cache)
    : name_(std::move(name)), fd_(open_or_throw(name_, create_flags, "cannot create the file")),
      buffer_(buffer_size) {
  // A buffer of size 0 could never carry a byte to the thread, so such a file is written in the
  // foreground.
  if (in_background && buffer_size > 0) {
    background_ = std::make_unique<background>(fd_, buffer_size, bypassing_cache);
  }
}

output_file::~output_file() {
  // The thread writes to fd_, so it is joined before the descriptor is closed. Bytes still in
  // buffer_ are dropped here; close() is what writes them.
  background_.reset();
  if (fd_ >= 0) ::close(fd_);
}

void output_file::hand_over() {
  // An error met in an earlier block surfaces here, at least one block after the write that caused
  // it.
  if (const int code = background_->wait_idle()) {
    throw error::from_system(error_kind::file, name_, "cannot write", code);
  }
  {
    std::lock_guard<std::mutex> guard(background_->lock);
    buffer_.swap(background_->spare);
    background_->pending = used_;
  }
  background_->changed.notify_all();
  used_ = 0;
}

void output_file::write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  if (background_) {
    // With a buffer of 100 bytes holding 80, a write of 50 puts in 20, hands the full block over
    // and leaves 30 in the fresh one.
    while (size > 0) {
      const std::size_t take = std::min(size, buffer_.size() - used_);
      std::memcpy(buffer_.data() + used_, bytes, take);
      used_ += take;
      bytes += take;
      size -= take;
      if (used_ == buffer_.size()) hand_over();
    }
    return;
  }
  // With the same 80 of 100 bytes used, a write of 50 flushes and is then buffered, while one of
  // 150 flushes and goes straight to the file. Flushing first keeps the bytes in order.
  if (used_ + size > buffer_.size()) {
    flush();
    if (size >= buffer_.size()) {
      if (const int code = write_all(fd_, bytes, size)) {
        throw error::from_system(error_kind::file, name_, "cannot write", code);
      }
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes, size);
  used_ += size;
}

void output_file::flush() {
  if (background_) {
    if (used_ > 0) hand_over();
    // Waiting again after the hand-over brings out an error in the very last block, which no later
    // hand_over() would report.
    if (const int code = background_->wait_idle()) {
      throw error::from_system(error_kind::file, name_, "cannot write", code);
    }
    return;
  }
  if (used_ == 0) return;
  if (const int code = write_all(fd_, buffer_.data(), used_)) {
    throw error::from_system(error_kind::file, name_, "cannot write", code);
  }
  used_ = 0;
}

void output_file::close() {
  // A second call does nothing. When flush() throws, fd_ is still set and the destructor closes
  // it.
  if (fd_ < 0) return;
  flush();
  background_.reset();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw error::from_errno(name_, "cannot finish writing");
}

// ----------------------------------------------------------------- input_file

input_file::input_file(std::string name, bool bypassing_cache)
    : name_(std::move(name)), fd_(open_or_throw(name_, O_RDONLY, "cannot open the file for reading")) {
  direct_wanted_ = bypassing_cache;
  // The small reads left to the page cache are single records (a binary
  // search): read ahead of them would fetch what nobody asked for.
  if (bypassing_cache) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_RANDOM);
}

input_file::~input_file() {
  if (direct_fd_ >= 0) ::close(direct_fd_);
  ::close(fd_);
}

// Reads whole aligned blocks around the range into the bounce buffer and
// copies the range out.  Returns the bytes of the range read (fewer at the
// end of the file), or SIZE_MAX after a refusal, having closed the direct
// descriptor.
std::size_t input_file::read_direct(std::uint64_t offset, char* data, std::size_t size) const {
  std::size_t done = 0;
  // For offset 5000 and size 10000 the block starts at 4096, lead is 904 and 10904 bytes are
  // wanted, rounded up to 12288; the copy then skips the 904. Ranges beyond the bounce buffer take
  // several rounds.
  while (done < size) {
    const std::uint64_t at = offset + done;
    const std::uint64_t block_start = at / direct_alignment * direct_alignment;
    const std::size_t lead = static_cast<std::size_t>(at - block_start);
    const std::size_t wanted = lead + (size - done);
    std::size_t length = std::min(bounce_->size(), (wanted + direct_alignment - 1) / direct_alignment * direct_alignment);
    ssize_t got;
    do {
      got = ::pread(direct_fd_, bounce_->data(), length, static_cast<off_t>(block_start));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      if (errno != EINVAL) throw error::from_errno(name_, "cannot read");
      ::close(direct_fd_);
      direct_fd_ = -1;
      return SIZE_MAX;
    }
    // The file ends at or before the first byte asked for, so this round has nothing to copy.
    if (static_cast<std::size_t>(got) <= lead) break;
    const std::size_t take = std::min(static_cast<std::size_t>(got) - lead, size - done);
    std::memcpy(data + done, bounce_->data() + lead, take);
    done += take;
    if (static_cast<std::size_t>(got) < length) break;  // the end of the file
  }
  return done;
}

std::uint64_t input_file::size() const {
  struct stat status;
  if (::fstat(fd_, &status) != 0) throw error::from_errno(name_, "cannot tell the file's size");
  return static_cast<std::uint64_t>(status.st_size);
}

// Although const, a large read may change direct_fd_, bounce_ and direct_wanted_, and direct reads
// share the one bounce buffer, so calls on the same object must not overlap between threads. Reads
// below 65536 bytes go through the page cache.
std::size_t input_file::read_at(std::uint64_t offset, void* data, std::size_t size) const {
  char* bytes = static_cast<char*>(data);
  if (direct_wanted_ && size >= (1 << 16)) {
    // The direct descriptor and its buffer are made at the first large read.
    if (direct_fd_ < 0) {
      direct_fd_ = ::open(name_.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
      if (direct_fd_ >= 0) bounce_ = std::make_unique<byte_block>(1 << 22);
    }
    if (direct_fd_ < 0) {
      direct_wanted_ = false;
    } else {
      const std::size_t done = read_direct(offset, bytes, size);
      if (done != SIZE_MAX) return done;
      direct_wanted_ = false;
    }
  }
  // After a refusal the whole range is read afresh from its start, whatever the direct attempt had
  // already copied.
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw error::from_errno(name_, "cannot read");
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void input_file::read_exactly(std::uint64_t offset, void* data, std::size_t size) const {
  if (read_at(offset, data, size) != size) {
    throw error(error_kind::file, name_, "the file is shorter than expected (cut off or changed while in use)");
  }
}

// ------------------------------------------------------------ checked_filebuf

checked_filebuf::checked_filebuf(int fd) : fd_(fd), buffer_(1 << 16) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

checked_filebuf::~checked_filebuf() = default;

// The first errno is kept and stops all later writes. The buffer is emptied even then, so after a
// failure the pending characters are discarded and the result stays false.
bool checked_filebuf::drain() {
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  if (pending > 0 && error_ == 0) error_ = write_all(fd_, pbase(), pending);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

checked_filebuf::int_type checked_filebuf::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // An eof argument asks only for room, with no character to store; not_eof then turns it into a
  // value that does not read as failure.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize checked_filebuf::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    std::streamsize room = epptr() - pptr();
    if (room == 0) {
      // A short count makes the stream set its bad bit, which text_output::check() looks at.
      if (!drain()) return done;
      room = epptr() - pptr();
    }
    const std::streamsize take = std::min(room, n - done);
    std::memcpy(pptr(), s + done, static_cast<std::size_t>(take));
    pbump(static_cast<int>(take));
    done += take;
  }
  return done;
}

int checked_filebuf::sync() { return drain() ? 0 : -1; }

// ---------------------------------------------------------------- text_output

text_output::text_output(std::string name)
    : name_(std::move(name)), fd_(open_or_throw(name_, create_flags, "cannot create the file")),
      buffer_(fd_), stream_(&buffer_) {}

text_output::~text_output() {
  if (fd_ >= 0) ::close(fd_);
}

void text_output::check() {
  if (buffer_.error() != 0 || !stream_) {
    // A stream can be bad without any errno in the buffer; EIO then stands in as the reason.
    throw error::from_system(error_kind::file, name_, "cannot write", buffer_.error() != 0 ? buffer_.error() : EIO);
  }
}

void text_output::close() {
  if (fd_ < 0) return;
  // The flush comes before the check, so that a failure in writing the last characters is seen
  // too.
  stream_.flush();
  check();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw error::from_errno(name_, "cannot finish writing");
}

// ---------------------------------------------------------- catalogue_filebuf

catalogue_filebuf::catalogue_filebuf(int fd) : fd_(fd), buffer_(1 << 16) {
  // Slot 0 keeps the last character of the previous block, so that one
  // character can always be put back.
  setg(buffer_.data() + 1, buffer_.data() + 1, buffer_.data() + 1);
  counted_up_to_ = buffer_.data() + 1;
}

catalogue_filebuf::~catalogue_filebuf() = default;

// Counts only the stretch between the last place asked about and the present one, backwards if a
// character was put back: just after the first line feed the answer is 2, and with that feed put
// back it is 1 again.
std::int64_t catalogue_filebuf::line_number() {
  if (gptr() >= counted_up_to_) {
    lines_counted_ += std::count(counted_up_to_, static_cast<const char*>(gptr()), '\n');
  } else {
    lines_counted_ -= std::count(static_cast<const char*>(gptr()), counted_up_to_, '\n');
  }
  counted_up_to_ = gptr();
  return lines_counted_ + 1;
}

catalogue_filebuf::int_type catalogue_filebuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  line_number();  // count what is left of the block before it is replaced
  char* const base = buffer_.data();
  // False before the first read, when there is no earlier character to keep in slot 0.
  const bool has_previous = egptr() > base + 1;
  if (has_previous) base[0] = egptr()[-1];
  ssize_t got;
  do {
    got = ::read(fd_, base + 1, buffer_.size() - 1);
  } while (got < 0 && errno == EINTR);
  // To the stream a failed read looks like the end of the file; the errno kept here is how
  // catalogue_input::check() tells them apart.
  if (got < 0) error_ = errno;
  const std::size_t size = got > 0 ? static_cast<std::size_t>(got) : 0;
  setg(has_previous ? base : base + 1, base + 1, base + 1 + size);
  counted_up_to_ = base + 1;
  if (size == 0) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

// Reached when no character is left to step back over, or when a different one is put back; both
// are refused, so the block always matches the file.
catalogue_filebuf::int_type catalogue_filebuf::pbackfail(int_type) { return traits_type::eof(); }

// ------------------------------------------------------------ catalogue_input

catalogue_input::catalogue_input(std::string name)
    : name_(std::move(name)), fd_(open_or_throw(name_, O_RDONLY, "cannot open the catalogue")),
      buffer_(fd_), stream_(&buffer_) {}

catalogue_input::~catalogue_input() { ::close(fd_); }

void catalogue_input::check() {
  if (buffer_.error() != 0) {
    throw error::from_system(error_kind::file, name_, "cannot read the catalogue", buffer_.error());
  }
}

// ----------------------------------------------------------------- line_input

namespace {
constexpr std::size_t line_buffer_size = 1 << 16;
}  // namespace

line_input::line_input(std::string name, std::size_t kept_most, std::size_t longest)
    : name_(std::move(name)), fd_(open_or_throw(name_, O_RDONLY, "cannot open the file for reading")), owned_(true),
      buffer_(line_buffer_size), kept_(kept_most), longest_(longest) {}

// A descriptor passed in stays the caller's: the destructor leaves it open.
line_input::line_input(int fd, std::string name, std::size_t kept_most, std::size_t longest)
    : name_(std::move(name)), fd_(fd), owned_(false), buffer_(line_buffer_size), kept_(kept_most), longest_(longest) {}

line_input::~line_input() {
  if (owned_) ::close(fd_);
}

// Refills the buffer; false at the end of the input, which stays the end
// (a terminal may give more after an end of file; the input has ended).
bool line_input::fill() {
  if (ended_) return false;
  ssize_t got;
  do {
    got = ::read(fd_, buffer_.data(), buffer_.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) throw error::from_errno(name_, "cannot read");
  at_ = 0;
  end_ = static_cast<std::size_t>(got);
  ended_ = got == 0;
  return !ended_;
}

void line_input::keep(const char* bytes, std::size_t size) {
  // With room for 80 bytes, a line of 200 keeps its first 80 while length_ still reaches 200.
  const std::size_t take = std::min(size, kept_.size() - kept_length_);
  std::memcpy(kept_.data() + kept_length_, bytes, take);
  kept_length_ += take;
  length_ += size;
}

bool line_input::next() {
  kept_length_ = 0;
  length_ = 0;
  // Only an end met before any byte of a line gives false, so the line number does not move for
  // it.
  if (at_ == end_ && !fill()) return false;
  ++line_number_;
  for (;;) {
    const char* begin = buffer_.data() + at_;
    // The line may take longest - length_ bytes more, and one beyond that
    // tells it is too long (room + 1 only when below the bytes at hand, so
    // that no_limit cannot overflow).
    const std::size_t room = longest_ - length_;
    // With longest_ at 10 and 64 bytes at hand, 11 are searched: a feed in the eleventh place ends
    // a line of exactly 10, and no feed means the line is longer.
    const std::size_t looked_at = room < end_ - at_ ? room + 1 : end_ - at_;
    const char* feed = static_cast<const char*>(std::memchr(begin, '\n', looked_at));
    const std::size_t piece = feed != nullptr ? static_cast<std::size_t>(feed - begin) : looked_at;
    keep(begin, piece);
    at_ += piece;
    if (feed != nullptr) {
      ++at_;
      return true;
    }
    if (cut()) {
      // A line cut as too long ends the input as well: the rest is dropped and the following call
      // returns false.
      at_ = end_;
      ended_ = true;
      return true;
    }
    // A last line without a line feed still counts as a line.
    if (!fill()) return true;
  }
}

// ------------------------------------------------------------------- helpers

std::uint64_t free_bytes_in_working_directory() {
  struct statvfs info;
  // The largest value stands for "unknown", and check_free_space() then lets the work go ahead.
  if (::statvfs(".", &info) != 0) return UINT64_MAX;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::uint64_t existing_file_size(const char* name) {
  struct stat status;
  if (::stat(name, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

void check_free_space(std::uint64_t needed, std::initializer_list<const char*> replaced_files,
                    const std::string& purpose) {
  std::uint64_t available = free_bytes_in_working_directory();
  if (available == UINT64_MAX) return;
  // Files about to be replaced give their room back: with 300 MiB free and 250 MiB replaced, a
  // need of 500 passes. The free figure in the message includes them.
  for (const char* name : replaced_files) available += existing_file_size(name);
  if (needed <= available) return;
  constexpr double mib = 1024.0 * 1024.0;
  char text[200];
  std::snprintf(text, sizeof text, ": %.1f MiB needed, %.1f MiB free", needed / mib, available / mib);
  // With a null buffer getcwd allocates the text itself, so it is copied into a string and then
  // freed.
  char* cwd = ::getcwd(nullptr, 0);
  const std::string where = cwd != nullptr ? cwd : ".";
  std::free(cwd);
  throw error(error_kind::file, where, "not enough room for " + purpose + text);
}

}  // namespace spectral::files
