// Bytes sorted into a fixed number of buckets, held in memory up to a limit
// and appended, beyond it, to one file per bucket in a private directory
// (removed with its files when the object goes, at the end or when an
// exception unwinds it); each bucket is then taken back whole, one at a
// time, so that memory holds the limit plus the largest bucket, not all.
// Every file goes through files/ (durable.h, directory.h).
#ifndef SPECTRAL_SEARCH_PARTS_SPILL_BUCKETS_H
#define SPECTRAL_SEARCH_PARTS_SPILL_BUCKETS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "directory.h"

namespace spectral::search {

class spill_buckets {
 public:
  // parent: where the private directory ("spectral_search-<what>.<host>.<pid>")
  // is made when the first spill comes.
  spill_buckets(std::size_t buckets, std::uint64_t memory_limit, std::string parent, std::string what);
  ~spill_buckets();
  spill_buckets(const spill_buckets&) = delete;
  spill_buckets& operator=(const spill_buckets&) = delete;

  std::size_t size() const { return held_.size(); }
  // Appends bytes to bucket b; once the buckets together hold more than the
  // limit, every bucket is written out.  Throws spectral::error naming the
  // file when a write fails.
  void add(std::size_t b, const unsigned char* bytes, std::size_t size);
  // Bucket b's bytes in the order they came (its file, then what is held);
  // the bucket is empty afterwards.
  byte_buffer take(std::size_t b);
  // The same bytes, the bucket left as it is (for data read more than once).
  byte_buffer copy(std::size_t b) const;
  // How many bytes bucket b holds, in memory and on disk.
  std::uint64_t size_of(std::size_t b) const;
  std::uint64_t spilled_bytes() const { return spilled_; }

 private:
  std::string file(std::size_t b) const;
  void spill();

  std::vector<byte_buffer> held_;
  std::vector<std::uint64_t> on_disk_;  // bytes of each bucket's file
  std::uint64_t limit_;
  std::uint64_t held_bytes_ = 0;
  std::string parent_;
  std::string what_;
  std::unique_ptr<files::private_directory> dir_;  // made at the first spill
  std::uint64_t spilled_ = 0;
};

}  // namespace spectral::search

#endif
