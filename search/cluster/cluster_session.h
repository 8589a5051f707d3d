// The cluster of the running program, set up once in its entry: MPI's world
// when the program was built with MPI and started by an MPI launcher
// (mpirun sets its rank in the environment), a single process otherwise,
// so that a run without mpirun never initialises MPI at all.
#ifndef SPECTRAL_SEARCH_CLUSTER_CLUSTER_SESSION_H
#define SPECTRAL_SEARCH_CLUSTER_CLUSTER_SESSION_H

#include <memory>

#include "cluster/cluster.h"

namespace spectral::search {

class cluster_session {
 public:
  cluster_session();
  ~cluster_session();
  cluster_session(const cluster_session&) = delete;
  cluster_session& operator=(const cluster_session&) = delete;

  const cluster& ranks() const { return *ranks_; }
  // Ends every rank of the job with `status` (after this rank's message has
  // been written); a single process simply exits.
  [[noreturn]] void abort(int status) const;
  // Whether this build can run on MPI at all.
  static bool with_mpi();

 private:
  std::unique_ptr<cluster> ranks_;
  bool mpi_started_ = false;
};

}  // namespace spectral::search

#endif
