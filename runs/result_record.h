// The 32-byte records the external sort orders and the queries read:
//
//   result_record (32 bytes; the distance tools' distance_record, the
//   energy tool's energy_record)
//     0-15   payload, owned by the tool (graph numbers), zeros elsewhere
//     16-31  key: distance or energy, an x87 extended value in a 16-byte slot
#ifndef SPECTRAL_RUNS_RESULT_RECORD_H
#define SPECTRAL_RUNS_RESULT_RECORD_H

#include <cstddef>

#include "byte_layout.h"

namespace spectral::runs {

namespace records {
constexpr std::size_t result_record_size = 32;
constexpr std::size_t key_offset = 16;
}  // namespace records

struct result_record {
  unsigned char bytes[records::result_record_size];
};
static_assert(sizeof(result_record) == 32, "result_record layout");

inline long double record_key(const result_record& record) {
  return layout::get_extended(record.bytes + records::key_offset);
}

}  // namespace spectral::runs

#endif
