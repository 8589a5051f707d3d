// The record layouts of "array.dat", "distances.dat" and "energy.dat":
// the offsets named in records.h, and every byte of records that the
// programs write for catalogues whose spectra are exact.
#include <gtest/gtest.h>

#include <string>

#include "program_runner.h"
#include "distance_record.h"
#include "energy_records.h"
#include "result_record.h"
#include "spectrum_record.h"

namespace {

using bytes = std::string;

// The x87 extended value in its 16-byte slot: significand with explicit
// integer bit (8 bytes), sign and exponent (2 bytes), 6 zero bytes.
bytes slot(unsigned long long significand, unsigned sign_exponent) {
  bytes b;
  // The shift binds tighter than the mask, so byte k is bits 8k to 8k + 7, lowest first:
  // 0xE000000000000000 gives seven zero bytes and then E0.
  for (int k = 0; k < 8; ++k) b += static_cast<char>(significand >> (8 * k) & 0xFF);
  b += static_cast<char>(sign_exponent & 0xFF);
  // Not masked, so sign_exponent must fit 16 bits; 0x4001 is stored as 01 40.
  b += static_cast<char>(sign_exponent >> 8);
  return b + bytes(6, '\0');
}

// Takes the bit pattern as unsigned, so a negative number is passed in two's complement: -2 as
// 0xFFFFFFFE.
bytes int32(std::uint32_t v) {
  // The braced list of chars keeps zero bytes, where building from a C string would stop at the
  // first one.
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
          static_cast<char>(v >> 24)};
}

// The exponent is biased by 0x3FFF, so 0x4001 means 2^2; the significand's top bit is the 1 of
// 1.75.
const bytes seven = slot(0xE000000000000000ull, 0x4001);      // 7 = 1.75 * 2^2
const bytes four_half = slot(0x9000000000000000ull, 0x4001);  // 4.5 = 1.125 * 2^2
const bytes two_half = slot(0xA000000000000000ull, 0x4000);   // 2.5 = 1.25 * 2^1
const bytes three = slot(0xC000000000000000ull, 0x4000);      // 3 = 1.5 * 2^1
const bytes zero_slot(16, '\0');

TEST(RecordLayout, NamedOffsets) {
  EXPECT_EQ(spectral::catalogue::records::graph_number_offset, 0u);
  EXPECT_EQ(spectral::catalogue::records::eigenvalue_count_offset, 4u);
  EXPECT_EQ(spectral::catalogue::records::eigenvalues_offset, 16u);
  EXPECT_EQ(spectral::layout::slot_size, 16u);
  EXPECT_EQ(spectral::layout::extended_bytes, 10u);
  EXPECT_EQ(spectral::catalogue::records::max_eigenvalues, 32);
  // A 16-byte header and 32 slots of 16 bytes: 16 + 512 = 528. The energy tool's extra slot starts
  // there and ends at 544.
  EXPECT_EQ(spectral::catalogue::records::spectrum_record_size, 528u);
  EXPECT_EQ(spectral::energy::records::two_times_edges_offset, 528u);
  EXPECT_EQ(spectral::energy::records::energy_spectrum_record_size, 544u);
  EXPECT_EQ(spectral::runs::records::result_record_size, 32u);
  EXPECT_EQ(spectral::distance::records::first_graph_offset, 0u);
  EXPECT_EQ(spectral::distance::records::second_graph_offset, 4u);
  EXPECT_EQ(spectral::runs::records::key_offset, 16u);
}

TEST(RecordLayout, FieldWritersPutLittleEndianBytes) {
  unsigned char at[16];
  spectral::layout::put_int32(at, -2);
  // Only four bytes are compared, because the rest of the buffer is still uninitialised.
  EXPECT_EQ(bytes(reinterpret_cast<char*>(at), 4), int32(0xFFFFFFFEu));
  EXPECT_EQ(spectral::layout::get_int32(at), -2);
  // Dirty the whole slot first, so the comparison fails unless put_extended also zeroes the six
  // bytes after the value.
  std::fill(at, at + 16, 0xAB);
  spectral::layout::put_extended(at, 7.0L);
  EXPECT_EQ(bytes(reinterpret_cast<char*>(at), 16), seven);
  EXPECT_EQ(spectral::layout::get_extended(at), 7.0L);
  spectral::layout::put_extended(at, -0.0L);
  // Compared as bytes because -0.0L == 0.0L would hide a lost sign.
  EXPECT_EQ(bytes(reinterpret_cast<char*>(at), 16), slot(0, 0x8000));
}

// Two graphs of order 1 (no rotation, exact eigenvalues) through
// adjacency_distances: every byte of "array.dat" and "distances.dat".
TEST(RecordLayout, BytesWrittenByTheDistanceTool) {
  test_support::work_dir dir;
  dir.write("graphs.txt", "5\n7\n9\n4.5\n");
  const test_support::run_result run =
      test_support::runProgram(test_support::programPath("adjacency_distances"), dir, "7\n");
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();

  bytes empty_slots;
  // Starts at 1 since slot 0 holds the single eigenvalue; the other 31 slots must be zero.
  for (int k = 1; k < 32; ++k) empty_slots += zero_slot;
  EXPECT_EQ(dir.read("array.dat"), int32(5) + int32(1) + bytes(8, '\0') + seven + empty_slots + int32(9) +
                                       int32(1) + bytes(8, '\0') + four_half + empty_slots);
  // The distance is |7 - 4.5| = 2.5, in the slot at byte 16 after two graph numbers and 8 zero
  // bytes.
  EXPECT_EQ(dir.read("distances.dat"), int32(5) + int32(9) + bytes(8, '\0') + two_half);
}

// A one-vertex "Laplacian" [3] through laplacian_energy: 2m = 3 at byte
// 528, energy |3 - 3/1| = 0.
TEST(RecordLayout, BytesWrittenByTheEnergyTool) {
  test_support::work_dir dir;
  dir.write("graphs_L.txt", "Graph 6\n3\n");
  const test_support::run_result run =
      test_support::runProgram(test_support::programPath("laplacian_energy"), dir, "4\n");
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();

  bytes empty_slots;
  for (int k = 1; k < 32; ++k) empty_slots += zero_slot;
  EXPECT_EQ(dir.read("array.dat"), int32(6) + int32(1) + bytes(8, '\0') + three + empty_slots + three);
  // The energy must be a positive zero, as a negative one would set the sign bit and differ here.
  EXPECT_EQ(dir.read("energy.dat"), int32(6) + bytes(12, '\0') + zero_slot);
}

}  // namespace
