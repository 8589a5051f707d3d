// The processes a run is spread over, as the commands see them: a rank among
// size() ranks and a few collective exchanges of byte buffers.  One process
// alone is a cluster of one (single_process); under mpirun the MPI
// implementation (mpi_cluster.h) carries the same calls, so the commands run
// the same code for every number of ranks.
//
// Every call but rank() and size() is collective: each rank must make the
// same calls in the same order, or the run deadlocks.
#ifndef SEARCH_CLUSTER_H
#define SEARCH_CLUSTER_H

#include <cstdint>
#include <vector>

namespace spectral_search {

using byte_buffer = std::vector<unsigned char>;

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
};

class single_process : public cluster {
 public:
  int rank() const override { return 0; }
  int size() const override { return 1; }
  std::vector<byte_buffer> all_gather(const byte_buffer& mine) const override { return {mine}; }
  std::vector<byte_buffer> gather(const byte_buffer& mine) const override { return {mine}; }
  std::vector<byte_buffer> all_to_all(std::vector<byte_buffer> outgoing) const override { return outgoing; }
};

// The element-wise sum of every rank's values, on every rank (all ranks pass
// vectors of one length).
std::vector<std::uint64_t> sum_over_ranks(const cluster& ranks, const std::vector<std::uint64_t>& mine);

}  // namespace spectral_search

#endif
