// The cluster session of a build without MPI: always one process.
#include <cstdlib>

#include "cluster/cluster_session.h"

namespace spectral::search {

cluster_session::cluster_session() : ranks_(std::make_unique<single_process>()) {}

cluster_session::~cluster_session() = default;

void cluster_session::abort(int status) const { std::exit(status); }

bool cluster_session::with_mpi() { return false; }

}  // namespace spectral::search
