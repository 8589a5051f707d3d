#include "pair_commands.h"

#include <stdexcept>

namespace spectral_search {

void run_pair_command(const options&, graph_input&, thread_pool&, result_output&) {
  throw std::runtime_error("not yet");
}

}  // namespace spectral_search
