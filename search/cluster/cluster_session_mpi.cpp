// The cluster session of a build with MPI, and the cluster on MPI.
//
// Buffers of any size go in messages of at most 1 GiB, since MPI counts are
// ints; each exchange posts all its receives and sends at once and waits
// for them together, so that no order of ranks can deadlock.
//
// A shared counter is one 64-bit number in a window on rank 0, advanced by
// MPI_Fetch_and_op under a shared lock: no rank waits for another's turn.
// Allocated by MPI (MPI_Win_allocate) so that ranks on one node reach it in
// shared memory, where the atomic needs nothing of rank 0.  Across nodes it
// depends on the network: with hardware atomics (InfiniBand, UCX) rank 0
// is not involved either; over plain TCP Open MPI answers a draw only when
// rank 0 next enters MPI, so there a draw may wait for rank 0's current part.
#include <mpi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "cluster/cluster_session.h"
#include "error.h"

namespace spectral::search {

namespace {

constexpr std::size_t message_most = std::size_t{1} << 30;
constexpr int data_tag = 2;

std::size_t messages_for(std::size_t bytes) { return (bytes + message_most - 1) / message_most; }

void check(int code, const char* what) {
  if (code != MPI_SUCCESS) throw spectral::error::failure(std::string("MPI: ") + what + " failed");
}

// Posts the receive of `into` (sized already) from rank `from`, or the send
// of `from_buffer` to rank `to`, chunk by chunk.
void post_receive(byte_buffer& into, int from, std::vector<MPI_Request>& requests) {
  for (std::size_t m = 0; m < messages_for(into.size()); ++m) {
    const std::size_t first = m * message_most;
    const int count = static_cast<int>(std::min(message_most, into.size() - first));
    requests.emplace_back();
    check(MPI_Irecv(into.data() + first, count, MPI_UNSIGNED_CHAR, from, data_tag, MPI_COMM_WORLD, &requests.back()),
          "a receive");
  }
}

void post_send(const byte_buffer& from_buffer, int to, std::vector<MPI_Request>& requests) {
  for (std::size_t m = 0; m < messages_for(from_buffer.size()); ++m) {
    const std::size_t first = m * message_most;
    const int count = static_cast<int>(std::min(message_most, from_buffer.size() - first));
    requests.emplace_back();
    check(MPI_Isend(from_buffer.data() + first, count, MPI_UNSIGNED_CHAR, to, data_tag, MPI_COMM_WORLD,
                    &requests.back()),
          "a send");
  }
}

void wait_all(std::vector<MPI_Request>& requests) {
  if (requests.empty()) return;
  check(MPI_Waitall(static_cast<int>(requests.size()), requests.data(), MPI_STATUSES_IGNORE), "an exchange");
}

class mpi_counter : public shared_counter {
 public:
  explicit mpi_counter(int rank) {
    const MPI_Aint bytes = rank == 0 ? sizeof(std::uint64_t) : 0;
    check(MPI_Win_allocate(bytes, sizeof(std::uint64_t), MPI_INFO_NULL, MPI_COMM_WORLD, &value_, &window_),
          "MPI_Win_allocate");
    if (rank == 0) {
      check(MPI_Win_lock(MPI_LOCK_EXCLUSIVE, 0, 0, window_), "MPI_Win_lock");
      *value_ = 0;
      check(MPI_Win_unlock(0, window_), "MPI_Win_unlock");
    }
    // No rank draws before the counter is set.
    check(MPI_Barrier(MPI_COMM_WORLD), "MPI_Barrier");
  }
  ~mpi_counter() override {
    // Freeing is collective: a rank leaving by an exception would wait here
    // for every other rank to finish its work before its error could end
    // the job, so it leaves the window to the end of the job instead.
    if (std::uncaught_exceptions() == 0) MPI_Win_free(&window_);
  }
  mpi_counter(const mpi_counter&) = delete;
  mpi_counter& operator=(const mpi_counter&) = delete;

  std::uint64_t next() override {
    const std::uint64_t one = 1;
    std::uint64_t before = 0;
    check(MPI_Win_lock(MPI_LOCK_SHARED, 0, 0, window_), "MPI_Win_lock");
    check(MPI_Fetch_and_op(&one, &before, MPI_UINT64_T, 0, 0, MPI_SUM, window_), "MPI_Fetch_and_op");
    check(MPI_Win_unlock(0, window_), "MPI_Win_unlock");
    return before;
  }

 private:
  std::uint64_t* value_ = nullptr;
  MPI_Win window_ = MPI_WIN_NULL;
};

class mpi_cluster : public cluster {
 public:
  mpi_cluster() {
    check(MPI_Comm_rank(MPI_COMM_WORLD, &rank_), "MPI_Comm_rank");
    check(MPI_Comm_size(MPI_COMM_WORLD, &size_), "MPI_Comm_size");
  }
  int rank() const override { return rank_; }
  int size() const override { return size_; }

  std::vector<byte_buffer> all_gather(const byte_buffer& mine) const override {
    std::vector<std::uint64_t> sizes(static_cast<std::size_t>(size_));
    std::uint64_t own = mine.size();
    check(MPI_Allgather(&own, 1, MPI_UINT64_T, sizes.data(), 1, MPI_UINT64_T, MPI_COMM_WORLD), "MPI_Allgather");
    std::vector<byte_buffer> all(static_cast<std::size_t>(size_));
    for (int r = 0; r < size_; ++r) all[static_cast<std::size_t>(r)].resize(sizes[static_cast<std::size_t>(r)]);
    std::vector<MPI_Request> requests;
    for (int r = 0; r < size_; ++r) {
      if (r == rank_) continue;
      post_receive(all[static_cast<std::size_t>(r)], r, requests);
      post_send(mine, r, requests);
    }
    wait_all(requests);
    all[static_cast<std::size_t>(rank_)] = mine;
    return all;
  }

  std::vector<byte_buffer> gather(const byte_buffer& mine) const override {
    std::uint64_t own = mine.size();
    std::vector<std::uint64_t> sizes(static_cast<std::size_t>(size_));
    check(MPI_Gather(&own, 1, MPI_UINT64_T, sizes.data(), 1, MPI_UINT64_T, 0, MPI_COMM_WORLD), "MPI_Gather");
    std::vector<MPI_Request> requests;
    if (rank_ != 0) {
      post_send(mine, 0, requests);
      wait_all(requests);
      return {};
    }
    std::vector<byte_buffer> all(static_cast<std::size_t>(size_));
    for (int r = 1; r < size_; ++r) all[static_cast<std::size_t>(r)].resize(sizes[static_cast<std::size_t>(r)]);
    for (int r = 1; r < size_; ++r) post_receive(all[static_cast<std::size_t>(r)], r, requests);
    wait_all(requests);
    all[0] = mine;
    return all;
  }

  std::vector<byte_buffer> all_to_all(std::vector<byte_buffer> outgoing) const override {
    std::vector<std::uint64_t> sending(static_cast<std::size_t>(size_));
    std::vector<std::uint64_t> receiving(static_cast<std::size_t>(size_));
    for (int r = 0; r < size_; ++r) sending[static_cast<std::size_t>(r)] = outgoing[static_cast<std::size_t>(r)].size();
    check(MPI_Alltoall(sending.data(), 1, MPI_UINT64_T, receiving.data(), 1, MPI_UINT64_T, MPI_COMM_WORLD),
          "MPI_Alltoall");
    std::vector<byte_buffer> incoming(static_cast<std::size_t>(size_));
    for (int r = 0; r < size_; ++r) incoming[static_cast<std::size_t>(r)].resize(receiving[static_cast<std::size_t>(r)]);
    std::vector<MPI_Request> requests;
    for (int r = 0; r < size_; ++r) {
      if (r == rank_) continue;
      post_receive(incoming[static_cast<std::size_t>(r)], r, requests);
      post_send(outgoing[static_cast<std::size_t>(r)], r, requests);
    }
    wait_all(requests);
    incoming[static_cast<std::size_t>(rank_)] = std::move(outgoing[static_cast<std::size_t>(rank_)]);
    return incoming;
  }

  std::unique_ptr<shared_counter> make_counter() const override { return std::make_unique<mpi_counter>(rank_); }

 private:
  int rank_ = 0;
  int size_ = 1;
};

// Open MPI and MPICH launchers set one of these for every rank they start.
bool started_by_launcher() {
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE", "PMIX_RANK", "PMI_RANK"}) {
    if (std::getenv(name) != nullptr) return true;
  }
  return false;
}

}  // namespace

cluster_session::cluster_session() {
  if (!started_by_launcher()) {
    ranks_ = std::make_unique<single_process>();
    return;
  }
  // Only the main thread talks to MPI; worker threads only compute.
  int provided = 0;
  check(MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided), "MPI_Init_thread");
  mpi_started_ = true;
  ranks_ = std::make_unique<mpi_cluster>();
}

cluster_session::~cluster_session() {
  ranks_.reset();
  if (mpi_started_) MPI_Finalize();
}

void cluster_session::abort(int status) const {
  std::fflush(stdout);
  std::fflush(stderr);
  if (mpi_started_) MPI_Abort(MPI_COMM_WORLD, status);
  std::exit(status);
}

bool cluster_session::with_mpi() { return true; }

}  // namespace spectral::search
