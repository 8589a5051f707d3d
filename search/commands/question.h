// What a command is asked: which command with its argument, of which
// matrix's spectra, how its graphs are named and what it lists.  The
// commands see this and nothing of how a run is split or resumed.
#ifndef SPECTRAL_SEARCH_COMMANDS_QUESTION_H
#define SPECTRAL_SEARCH_COMMANDS_QUESTION_H

#include <cstdint>
#include <string>
#include <vector>

#include "arithmetic/matrix_kind.h"
#include "progress_board.h"

namespace spectral::search {

enum class command { cospectral, below, nearest, neighbours, histogram, energy, polynomial, mates, closest, above, farthest,
                     between };

// above, farthest and between: the far pairs.
inline bool far_command(command what) {
  return what == command::above || what == command::farthest || what == command::between;
}

enum class naming { number, graph6 };

struct question {
  command what = command::cospectral;
  long double distance = 0;   // below D, above D, between A B's A, histogram WIDTH, energy --width W
  long double upper = 0;      // between A B: B
  std::int64_t k = 0;         // nearest K, closest K, farthest K
  std::int64_t top = 0;       // energy --top K
  std::int64_t bottom = 0;    // energy --bottom K
  matrix_kind matrix = matrix_kind::signless_laplacian;
  // cospectral --matrix X,Y,...: every matrix of the table, in the order
  // given (matrix is the first); empty for a single matrix.
  std::vector<matrix_kind> table;
  bool connected_only = false;  // --connected: graphs not connected left out
  naming names = naming::number;
  bool list = false;          // cospectral --list, energy --list
  bool explain = false;       // cospectral --explain: which mates one switching relates
  bool count_only = false;    // below, above, between --count
  // --min D: below, nearest and neighbours only over pairs at d > D (less
  // the tools' tolerance, commands/below.h's above_bound).
  bool min_given = false;
  long double min_distance = 0;
  // The input's name as the histogram reports it ("-" for standard input).
  std::string input = "-";
  // Where the run shows what it has done (console/progress_board.h): the
  // program's, on rank 0 only; null for none.  Not owned.
  spectral::console::progress_board* progress = nullptr;
};

}  // namespace spectral::search

#endif
