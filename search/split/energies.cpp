/*
 * Merges tallies at two levels, a rank's own parts first and then the ranks' bytes on rank 0,
 * which alone writes the answers.
 */
#include "split/energies.h"

namespace spectral::search {

void split_energies(const run_request& chosen, const std::vector<int>& mine, const std::function<byte_buffer(int)>& load,
                    const cluster& ranks, energy_sink& sink) {
  const energy_answers_asked asked = energy_answers_of(chosen, chosen.geng_order > 0);
  energy_tally own(asked);
  for (const int k : mine) own.merge(load(k));
  // A rank with no parts still sends its empty tally.
  const std::vector<byte_buffer> all = ranks.gather(own.bytes());
  if (!ranks.is_root()) return;
  energy_tally whole(asked);
  for (const byte_buffer& theirs : all) whole.merge(theirs);
  sink.write(whole, chosen.input);
}

}  // namespace spectral::search
