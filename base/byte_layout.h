// The pieces of every binary record: little-endian 32-bit integers and x87
// extended values in 16-byte slots (the ten bytes of the value, then six
// zero bytes).  Each record's layout is stated beside the code that owns it.
#ifndef SPECTRAL_BASE_BYTE_LAYOUT_H
#define SPECTRAL_BASE_BYTE_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace spectral {

// A block of bytes as it is held, written to disk or sent between ranks.
using byte_buffer = std::vector<unsigned char>;

}  // namespace spectral

namespace spectral::layout {

constexpr std::size_t slot_size = 16;
constexpr std::size_t extended_bytes = 10;

static_assert(sizeof(long double) == 16, "long double must be the x87 extended format in 16 bytes");

inline void put_int32(unsigned char* at, std::int32_t value) {
  const std::uint32_t bits = static_cast<std::uint32_t>(value);
  at[0] = static_cast<unsigned char>(bits);
  at[1] = static_cast<unsigned char>(bits >> 8);
  at[2] = static_cast<unsigned char>(bits >> 16);
  at[3] = static_cast<unsigned char>(bits >> 24);
}

inline std::int32_t get_int32(const unsigned char* at) {
  const std::uint32_t bits = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                             static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
  return static_cast<std::int32_t>(bits);
}

// The 10 bytes of the x87 value (the machine is little-endian x86-64); the
// six padding bytes of the slot are set to zero.
inline void put_extended(unsigned char* slot, long double value) {
  std::memcpy(slot, &value, extended_bytes);
  std::memset(slot + extended_bytes, 0, slot_size - extended_bytes);
}

inline long double get_extended(const unsigned char* slot) {
  long double value = 0.0L;
  std::memcpy(&value, slot, extended_bytes);
  return value;
}

// The size fields of records: 16 and 32 bits, unsigned.
inline void put_uint16(unsigned char* at, std::uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

inline std::uint16_t get_uint16(const unsigned char* at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

inline void put_uint32(unsigned char* at, std::uint32_t value) { put_int32(at, static_cast<std::int32_t>(value)); }

inline std::uint32_t get_uint32(const unsigned char* at) { return static_cast<std::uint32_t>(get_int32(at)); }

inline void put_uint64(unsigned char* at, std::uint64_t value) {
  for (int k = 0; k < 8; ++k) at[k] = static_cast<unsigned char>(value >> (8 * k));
}

inline std::uint64_t get_uint64(const unsigned char* at) {
  std::uint64_t value = 0;
  for (int k = 0; k < 8; ++k) value |= static_cast<std::uint64_t>(at[k]) << (8 * k);
  return value;
}

// Appending to a growing block of bytes, for layouts built field by field.
using bytes = std::vector<unsigned char>;

inline void append_int32(bytes& out, std::int32_t value) {
  out.resize(out.size() + 4);
  put_int32(out.data() + out.size() - 4, value);
}

inline void append_uint64(bytes& out, std::uint64_t value) {
  out.resize(out.size() + 8);
  put_uint64(out.data() + out.size() - 8, value);
}

inline void append_extended(bytes& out, long double value) {
  out.resize(out.size() + slot_size);
  put_extended(out.data() + out.size() - slot_size, value);
}

inline void append_text(bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace spectral::layout

#endif
