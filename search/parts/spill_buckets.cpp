#include "parts/spill_buckets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace spectral::search {

spill_buckets::spill_buckets(std::size_t buckets, std::uint64_t memory_limit, std::string parent, std::string what)
    : held_(buckets), on_disk_(buckets, false), limit_(memory_limit), parent_(std::move(parent)), what_(std::move(what)) {}

spill_buckets::~spill_buckets() {
  if (dir_.empty()) return;
  for (std::size_t b = 0; b < held_.size(); ++b) {
    if (on_disk_[b]) ::unlink(file(b).c_str());
  }
  ::rmdir(dir_.c_str());
}

std::string spill_buckets::file(std::size_t b) const { return dir_ + "/bucket-" + std::to_string(b); }

void spill_buckets::add(std::size_t b, const unsigned char* bytes, std::size_t size) {
  held_[b].insert(held_[b].end(), bytes, bytes + size);
  held_bytes_ += size;
  if (held_bytes_ > limit_) spill();
}

void spill_buckets::spill() {
  if (dir_.empty()) {
    char host[256] = "host";
    ::gethostname(host, sizeof host - 1);
    const std::string dir = parent_ + "/spectral_search-" + what_ + "." + host + "." + std::to_string(::getpid());
    if (::mkdir(dir.c_str(), 0700) != 0) {
      throw std::runtime_error("cannot create the spill directory \"" + dir + "\": " + std::strerror(errno));
    }
    dir_ = dir;
  }
  for (std::size_t b = 0; b < held_.size(); ++b) {
    if (held_[b].empty()) continue;
    const std::string name = file(b);
    std::FILE* out = std::fopen(name.c_str(), "ab");
    if (out == nullptr) throw std::runtime_error("cannot open \"" + name + "\": " + std::strerror(errno));
    const bool written = std::fwrite(held_[b].data(), 1, held_[b].size(), out) == held_[b].size();
    if (std::fclose(out) != 0 || !written) {
      throw std::runtime_error("writing \"" + name + "\" failed (is the disk full?)");
    }
    on_disk_[b] = true;
    spilled_ += held_[b].size();
    byte_buffer().swap(held_[b]);
  }
  held_bytes_ = 0;
}

namespace {

// The whole of a file, appended to bytes.
void read_file(const std::string& name, byte_buffer& bytes) {
  std::FILE* in = std::fopen(name.c_str(), "rb");
  if (in == nullptr) throw std::runtime_error("cannot open \"" + name + "\": " + std::strerror(errno));
  struct stat info;
  if (::fstat(::fileno(in), &info) != 0) {
    std::fclose(in);
    throw std::runtime_error("cannot read \"" + name + "\"");
  }
  const std::size_t at = bytes.size();
  bytes.resize(at + static_cast<std::size_t>(info.st_size));
  const bool read = std::fread(bytes.data() + at, 1, bytes.size() - at, in) == bytes.size() - at;
  std::fclose(in);
  if (!read) throw std::runtime_error("reading \"" + name + "\" failed");
}

}  // namespace

byte_buffer spill_buckets::take(std::size_t b) {
  byte_buffer bytes;
  if (on_disk_[b]) {
    read_file(file(b), bytes);
    ::unlink(file(b).c_str());
    on_disk_[b] = false;
  }
  bytes.insert(bytes.end(), held_[b].begin(), held_[b].end());
  held_bytes_ -= held_[b].size();
  byte_buffer().swap(held_[b]);
  return bytes;
}

std::uint64_t spill_buckets::size_of(std::size_t b) const {
  std::uint64_t size = held_[b].size();
  struct stat info;
  if (on_disk_[b] && ::stat(file(b).c_str(), &info) == 0) size += static_cast<std::uint64_t>(info.st_size);
  return size;
}

byte_buffer spill_buckets::copy(std::size_t b) const {
  byte_buffer bytes;
  if (on_disk_[b]) read_file(file(b), bytes);
  bytes.insert(bytes.end(), held_[b].begin(), held_[b].end());
  return bytes;
}

}  // namespace spectral::search
