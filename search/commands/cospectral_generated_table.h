// cospectral over several matrices at once (--matrix A,L,Q,AC) for every
// graph on n vertices made by the geng inside the process: the table of
// commands/cospectral_table.h (a row per matrix, and the graphs with a mate
// for every matrix of the list), with each graph made once for all the
// matrices rather than read and decoded once per matrix.
//
// Where every matrix of the list tells the number of edges (A, L, Q, AC:
// cospectral_generated.h), each edge class is decided alone, one after the
// other: a graph's mates for every matrix are in its class, so whether it
// has a mate for all of them is known once its class is done.  Within a
// class each key drops the coefficients the class fixes (class_keys.h).
//
// A class whose keys would not fit in `memory_bytes` is decided in shares
// one after another (key_shares.h): geng makes the whole class again for
// each share, but each graph's polynomial for a matrix is computed in one
// share only, the one its walk counts give.  What a graph holds while its
// share is decided: for each matrix one record (a length byte, the key, the
// graph's index in its geng share: 4 bytes), and for the class 2 bytes of
// mate marks and, with AC, the 4 bytes of its A class.
//
// AC's key is A's followed by the complement's, so two graphs are AC mates
// exactly when they are A mates whose complements are A mates: AC is
// grouped by (A class, the complement's key), and only the complement's key
// is held.  A is computed for AC even where it is not listed.
//
// The answers do not depend on the threads, the memory or the shares.
#ifndef SPECTRAL_SEARCH_COMMANDS_COSPECTRAL_GENERATED_TABLE_H
#define SPECTRAL_SEARCH_COMMANDS_COSPECTRAL_GENERATED_TABLE_H

#include <cstdint>
#include <optional>
#include <vector>

#include "commands/cospectral_generated.h"
#include "commands/cospectral_table.h"

namespace spectral::search {

// What one edge class (or, where the list has a matrix that does not tell
// edges, all graphs at once) found: a row per matrix of the list, in its
// order; the graphs with a mate for every one of them; and for each key
// column of the run (class_keys.h: the list's matrices, A first where AC
// needs it) the bytes its records took, from which the next class's
// memory is foreseen.
struct class_tally {
  std::vector<matrix_row> rows;
  std::uint64_t everywhere = 0;
  std::vector<std::uint64_t> record_bytes;

  // Adds another class's counts (the record bytes are not summed).
  void add(const class_tally& other);
};

// Where finished classes are kept, so that a run stopped and started again
// decides only the classes it had not finished (parts/class_checkpoint.h).
// `edges` is the class's number of edges, -1 for all graphs at once.
class class_log {
 public:
  virtual ~class_log() = default;
  virtual std::optional<class_tally> recorded(int edges) = 0;
  virtual void record(int edges, const class_tally& tally) = 0;
};

// The run: the table handed to the sink once every class is decided (no
// --list: the classes of a generated table are not named).  log may be
// null.  Throws spectral::error (failure) where the build has no geng
// inside.
void cospectral_generated_table(const question& chosen, const generated_graphs& graphs, int threads,
                                std::uint64_t memory_bytes, class_log* log, cospectral_table_sink& sink);

// The edge classes a run of these matrices decides one by one on n
// vertices: 0 .. n(n-1)/2, or {-1} (every graph at once) where a matrix
// does not tell edges.
std::vector<int> edge_classes_of(const std::vector<matrix_kind>& matrices, int n);

}  // namespace spectral::search

#endif
