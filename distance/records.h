// The binary record layouts, fixed little-endian, written down once and used
// by every writer and reader.
//
//   spectrum_record (528 bytes, "array.dat" of the distance tools)
//     0-3    graph_number       int32
//     4-7    eigenvalue_count   int32
//     8-15   unused (zeros)
//     16-527 32 slots of 16 bytes: an x87 extended value in the first 10
//            bytes, zeros after; slots past the count are zeros
//   energy_spectrum_record (544 bytes, "array.dat" of the energy tool)
//     0-527  as spectrum_record
//     528-543 two_times_edges   extended value in a 16-byte slot
//   result_record (32 bytes: distance_record, energy_record)
//     0-15   payload: first_graph int32 at 0, second_graph int32 at 4
//            (distances) or graph_number int32 at 0 (energies); zeros else
//     16-31  key: distance or energy, extended value in a 16-byte slot
#ifndef DISTANCE_RECORDS_H
#define DISTANCE_RECORDS_H

#include <cstdint>
#include <cstring>

namespace records {

constexpr int max_eigenvalues = 32;
constexpr std::size_t slot_size = 16;
constexpr std::size_t extended_bytes = 10;

constexpr std::size_t graph_number_offset = 0;
constexpr std::size_t eigenvalue_count_offset = 4;
constexpr std::size_t eigenvalues_offset = 16;
constexpr std::size_t spectrum_record_size = eigenvalues_offset + max_eigenvalues * slot_size;  // 528
constexpr std::size_t two_times_edges_offset = spectrum_record_size;
constexpr std::size_t energy_spectrum_record_size = two_times_edges_offset + slot_size;  // 544

constexpr std::size_t result_record_size = 32;
constexpr std::size_t first_graph_offset = 0;
constexpr std::size_t second_graph_offset = 4;
constexpr std::size_t key_offset = 16;

static_assert(spectrum_record_size == 528 && energy_spectrum_record_size == 544, "record layout");
static_assert(sizeof(long double) == 16, "long double must be the x87 extended format in 16 bytes");

inline void putInt32(unsigned char* at, std::int32_t value) {
  const std::uint32_t bits = static_cast<std::uint32_t>(value);
  at[0] = static_cast<unsigned char>(bits);
  at[1] = static_cast<unsigned char>(bits >> 8);
  at[2] = static_cast<unsigned char>(bits >> 16);
  at[3] = static_cast<unsigned char>(bits >> 24);
}

inline std::int32_t getInt32(const unsigned char* at) {
  const std::uint32_t bits = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                             static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
  return static_cast<std::int32_t>(bits);
}

// The 10 bytes of the x87 value (the machine is little-endian x86-64); the
// six padding bytes of the slot are set to zero.
inline void putExtended(unsigned char* slot, long double value) {
  std::memcpy(slot, &value, extended_bytes);
  std::memset(slot + extended_bytes, 0, slot_size - extended_bytes);
}

inline long double getExtended(const unsigned char* slot) {
  long double value = 0.0L;
  std::memcpy(&value, slot, extended_bytes);
  return value;
}

}  // namespace records

#endif
