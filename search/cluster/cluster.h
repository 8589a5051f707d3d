// The processes a run is spread over, as the commands see them: a rank among
// size() ranks and a few collective exchanges of byte buffers.  One process
// alone is a cluster of one (single_process); under mpirun the MPI
// implementation (cluster_session_mpi.cpp) carries the same calls, so the commands run
// the same code for every number of ranks.
//
// Every call but rank() and size() is collective: each rank must make the
// same calls in the same order, or the run deadlocks.  The one exception is
// a shared_counter's next(), which a rank calls alone, whenever it likes.
#ifndef SPECTRAL_SEARCH_CLUSTER_CLUSTER_H
#define SPECTRAL_SEARCH_CLUSTER_CLUSTER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "byte_layout.h"

namespace spectral::search {

// A number every rank can draw from without the others taking part: the
// way work is handed out as ranks become free (each draw is the next
// ticket, and no two draws on any ranks get the same one).
class shared_counter {
 public:
  virtual ~shared_counter() = default;
  // The counter's value, which is then one more; atomic over all ranks, and
  // not collective.
  virtual std::uint64_t next() = 0;
};

// One process's counter: a plain number.
class local_counter : public shared_counter {
 public:
  std::uint64_t next() override { return value_++; }

 private:
  std::uint64_t value_ = 0;
};

class cluster {
 public:
  virtual ~cluster() = default;
  virtual int rank() const = 0;
  virtual int size() const = 0;
  bool is_root() const { return rank() == 0; }

  // Every rank's buffer, by rank, on every rank.
  virtual std::vector<byte_buffer> all_gather(const byte_buffer& mine) const = 0;
  // Every rank's buffer, by rank, on rank 0; an empty list elsewhere.
  virtual std::vector<byte_buffer> gather(const byte_buffer& mine) const = 0;
  // outgoing[r] goes to rank r (outgoing has size() entries); returns what
  // each rank sent here, by rank.
  virtual std::vector<byte_buffer> all_to_all(std::vector<byte_buffer> outgoing) const = 0;
  // A new counter at 0 shared by every rank.  Making it and destroying it
  // are both collective (outside of an exception unwinding the stack, where
  // the run is about to end anyway).
  virtual std::unique_ptr<shared_counter> make_counter() const = 0;
};

class single_process : public cluster {
 public:
  int rank() const override { return 0; }
  int size() const override { return 1; }
  std::vector<byte_buffer> all_gather(const byte_buffer& mine) const override { return {mine}; }
  std::vector<byte_buffer> gather(const byte_buffer& mine) const override { return {mine}; }
  std::vector<byte_buffer> all_to_all(std::vector<byte_buffer> outgoing) const override { return outgoing; }
  std::unique_ptr<shared_counter> make_counter() const override { return std::make_unique<local_counter>(); }
};

// The element-wise sum of every rank's values, on every rank (all ranks pass
// vectors of one length).  Each rank sends its values as little-endian
// uint64, back to back, 8 bytes a value; the sums wrap modulo 2^64.
std::vector<std::uint64_t> sum_over_ranks(const cluster& ranks, const std::vector<std::uint64_t>& mine);

}  // namespace spectral::search

#endif
