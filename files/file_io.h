// The one door to the file system for every pass: binary files read and
// written in large blocks, text reports with checked writes, the catalogue
// stream that knows its line numbers, and text input read line by line.  Every failure throws
// spectral::error naming the file and the system's reason.
#ifndef SPECTRAL_FILES_FILE_IO_H
#define SPECTRAL_FILES_FILE_IO_H

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <initializer_list>

#include "error.h"

namespace spectral::files {

// A block of bytes aligned for direct transfers between the device and
// memory (4096 bytes).
class byte_block {
 public:
  explicit byte_block(std::size_t size);
  char* data() { return data_.get(); }
  std::size_t size() const { return size_; }
  void swap(byte_block& other) {
    data_.swap(other.data_);
    std::swap(size_, other.size_);
  }

 private:
  struct release {
    void operator()(char* p) const;
  };
  std::unique_ptr<char, release> data_;
  std::size_t size_;
};

// A binary file created or truncated for writing, written through a large
// buffer.  close() must be called for the data to count as written; a file
// destroyed without close() has been abandoned after an error.
//
// With `in_background`, a second thread hands the full buffers to the
// system while the caller goes on filling the other one, so that copying
// into the page cache overlaps the caller's work.  The bytes written, their
// order and the errors reported are the same either way.
//
// With `bypassing_cache` as well, full buffers go to the device directly
// (O_DIRECT) where the file system allows it: for the passes' largest
// files, which are written once in big sequential blocks, filling the page
// cache costs more than the transfer.  The end of the file, and any file
// system that refuses direct transfers, take the ordinary path.
class output_file {
 public:
  explicit output_file(std::string name, std::size_t buffer_size = 1 << 20, bool in_background = false,
                       bool bypassing_cache = false);
  ~output_file();
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  void write(const void* data, std::size_t size);
  void flush();
  void close();
  const std::string& name() const { return name_; }

 private:
  struct background;
  void hand_over();
  std::string name_;
  int fd_;
  byte_block buffer_;
  std::size_t used_ = 0;
  std::unique_ptr<background> background_;
};

// An existing binary file opened for reading with random access.
//
// With `bypassing_cache`, large reads (64 KiB and more) come from the device
// directly where the file system allows it, through an aligned bounce
// buffer, for files read once in big sequential blocks; small reads, and
// every read where direct transfers are refused, take the ordinary path.
class input_file {
 public:
  explicit input_file(std::string name, bool bypassing_cache = false);
  ~input_file();
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;

  std::uint64_t size() const;
  // Reads up to size bytes at offset; returns how many were read (fewer only
  // at the end of the file).
  std::size_t read_at(std::uint64_t offset, void* data, std::size_t size) const;
  // Reads exactly size bytes at offset or throws.
  void read_exactly(std::uint64_t offset, void* data, std::size_t size) const;
  const std::string& name() const { return name_; }

 private:
  std::size_t read_direct(std::uint64_t offset, char* data, std::size_t size) const;
  std::string name_;
  int fd_;
  mutable bool direct_wanted_ = false;  // false for good after a refusal
  mutable int direct_fd_ = -1;
  mutable std::unique_ptr<byte_block> bounce_;
};

// A buffered stream buffer over a file descriptor that remembers the first
// write error instead of losing it.
class checked_filebuf : public std::streambuf {
 public:
  explicit checked_filebuf(int fd);
  ~checked_filebuf() override;
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  bool drain();
  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
};

// A text report created or truncated on opening.  Write through stream();
// check() after a batch of writes and close() at the end throw spectral::error
// when anything failed to reach the file.
class text_output {
 public:
  explicit text_output(std::string name);
  ~text_output();
  text_output(const text_output&) = delete;
  text_output& operator=(const text_output&) = delete;

  std::ostream& stream() { return stream_; }
  void check();
  void close();
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  int fd_;
  checked_filebuf buffer_;
  std::ostream stream_;
};

// The catalogue read as a text stream through a large buffer, counting line
// feeds so that a graph can be named by its line.
class catalogue_filebuf : public std::streambuf {
 public:
  explicit catalogue_filebuf(int fd);
  ~catalogue_filebuf() override;
  // The 1-based line of the next character to be read.
  std::int64_t line_number();
  int error() const { return error_; }

 protected:
  int_type underflow() override;
  int_type pbackfail(int_type c) override;

 private:
  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
  std::int64_t lines_counted_ = 0;  // line feeds before counted_up_to_
  const char* counted_up_to_ = nullptr;
};

class catalogue_input {
 public:
  // Throws spectral::error when the file cannot be opened.
  explicit catalogue_input(std::string name);
  ~catalogue_input();
  catalogue_input(const catalogue_input&) = delete;
  catalogue_input& operator=(const catalogue_input&) = delete;

  std::istream& stream() { return stream_; }
  std::int64_t line_number() { return buffer_.line_number(); }
  // Throws spectral::error when reading failed (not at the regular end).
  void check();
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  int fd_;
  catalogue_filebuf buffer_;
  std::istream stream_;
};

// Text read line by line from a file, standard input or a pipe, through a
// large buffer.  Of each line at most `kept_most` bytes are kept (its full
// length is still counted), so that memory stays bounded whatever the input
// holds.  A read that returns fewer bytes than asked for is taken as it
// comes (a pipe delivers what its writer has written so far), one that a
// signal interrupts is repeated, and one that fails throws spectral::error
// naming the input.
//
// A reader that refuses lines beyond some length gives that length as
// `longest`: a line with no line feed within its first longest bytes is
// read no further (it ends cut, with length() longest + 1), and the input
// ends with it, so that a file without line ends (/dev/zero) is refused at
// once instead of read for ever.
class line_input {
 public:
  static constexpr std::size_t default_kept = 1024;
  static constexpr std::size_t no_limit = SIZE_MAX;

  // Opens the file; throws spectral::error naming it when it cannot be.
  explicit line_input(std::string name, std::size_t kept_most = default_kept, std::size_t longest = no_limit);
  // Reads the open descriptor fd (standard input, a pipe), which is left
  // open; `name` names it in messages.
  line_input(int fd, std::string name, std::size_t kept_most = default_kept, std::size_t longest = no_limit);
  ~line_input();
  line_input(const line_input&) = delete;
  line_input& operator=(const line_input&) = delete;

  // Reads the next line without its line feed.  False at the end of the
  // input (a last line without a line feed still counts as a line).
  bool next();
  // The line's first bytes: all of it unless it is longer than kept_most.
  std::string_view text() const { return std::string_view(kept_.data(), kept_length_); }
  // The line's full length in bytes (longest + 1 for a line cut).
  std::size_t length() const { return length_; }
  // Whether the line was cut at longest + 1 bytes, its line feed unseen.
  bool cut() const { return length_ > longest_; }
  // The 1-based number of the line last read.
  std::int64_t line_number() const { return line_number_; }
  const std::string& name() const { return name_; }

 private:
  bool fill();
  void keep(const char* bytes, std::size_t size);
  std::string name_;
  int fd_;
  bool owned_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;   // the next unread byte of buffer_
  std::size_t end_ = 0;  // the end of what the last read gave
  bool ended_ = false;
  std::vector<char> kept_;
  std::size_t longest_;
  std::size_t kept_length_ = 0;
  std::size_t length_ = 0;
  std::int64_t line_number_ = 0;
};

// Free bytes on the file system holding the working directory.
std::uint64_t free_bytes_in_working_directory();
// Size of a file, or 0 when it does not exist.
std::uint64_t existing_file_size(const char* name);

// Refuses, with spectral::error naming the working directory, a pass that
// will write `needed` bytes when the file system has less room, counting the
// space that the named files (about to be truncated) give back.  `purpose`
// says what the room is for.
void check_free_space(std::uint64_t needed, std::initializer_list<const char*> replaced_files,
                      const std::string& purpose);

}  // namespace spectral::files

#endif
