/*
 * Gathers bytes by bucket in memory and moves all buckets to their files once their shared total
 * passes the limit. Files are only appended to, so a bucket's file followed by its held bytes
 * keeps the order of arrival. held_bytes_ and on_disk_ must change together with the buffers and
 * files they count.
 */
#include "parts/spill_buckets.h"

#include <utility>

#include "directory.h"
#include "durable.h"

namespace spectral::search {

spill_buckets::spill_buckets(std::size_t buckets, std::uint64_t memory_limit, std::string parent, std::string what)
    : held_(buckets), on_disk_(buckets, 0), limit_(memory_limit), parent_(std::move(parent)), what_(std::move(what)) {}

spill_buckets::~spill_buckets() = default;

std::string spill_buckets::file(std::size_t b) const { return dir_->path() + "/bucket-" + std::to_string(b); }

void spill_buckets::add(std::size_t b, const unsigned char* bytes, std::size_t size) {
  held_[b].insert(held_[b].end(), bytes, bytes + size);
  held_bytes_ += size;
  // With a limit of 100, additions of 60 and 40 stay in memory; one more byte spills all 101.
  if (held_bytes_ > limit_) spill();
}

void spill_buckets::spill() {
  if (!dir_) {
    dir_ = std::make_unique<files::private_directory>(
        parent_ + "/spectral_search-" + what_ + "." + files::process_tag(), "the spill directory");
  }
  for (std::size_t b = 0; b < held_.size(); ++b) {
    if (held_[b].empty()) continue;
    files::append_to_file(file(b), held_[b].data(), held_[b].size());
    on_disk_[b] += held_[b].size();
    spilled_ += held_[b].size();
    held_bytes_ -= held_[b].size();
    // The swap frees the buffer's memory, which clear() would keep.
    byte_buffer().swap(held_[b]);
  }
}

byte_buffer spill_buckets::take(std::size_t b) {
  byte_buffer bytes = copy(b);
  if (on_disk_[b] > 0) {
    // A later spill appends to this same name, so a file left here would bring taken bytes back.
    files::remove_file(file(b));
    on_disk_[b] = 0;
  }
  held_bytes_ -= held_[b].size();
  byte_buffer().swap(held_[b]);
  return bytes;
}

std::uint64_t spill_buckets::size_of(std::size_t b) const { return on_disk_[b] + held_[b].size(); }

byte_buffer spill_buckets::copy(std::size_t b) const {
  byte_buffer bytes;
  if (on_disk_[b] > 0) files::read_file(file(b), bytes);
  bytes.insert(bytes.end(), held_[b].begin(), held_[b].end());
  return bytes;
}

}  // namespace spectral::search
