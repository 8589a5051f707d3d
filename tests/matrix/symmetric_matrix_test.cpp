// symmetric_matrix: storage, mirrored access, comparison, copies, the graph
// matrices and the writer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "matrix_support.h"

using namespace matrix_test;

namespace {

// 2^64: adding 1 to it is a tie that rounds back to it, so sums of
// (2^64, 1, 1) give 2^64 when taken in index order and 2^64 + 2 in reverse.
const long double two_64 = 18446744073709551616.0L;

TEST(SymmetricMatrix, ConstructorFillsDiagonalAndPositiveZeros) {
  symmetric_matrix m(3, 2.5L);
  EXPECT_EQ(m.order(), 3);
  EXPECT_EQ(patterns(stored(m)), patterns({2.5L, 0.0L, 0.0L, 0.0L, 2.5L, 0.0L, 0.0L, 0.0L, 2.5L}));
}

TEST(SymmetricMatrix, AccessReachesTheUpperTriangleOnly) {
  symmetric_matrix m(3, 0.0L);
  m(3, 1) = 7.0L;
  EXPECT_EQ(m(1, 3), 7.0L);
  EXPECT_EQ(m(3, 1), 7.0L);
  EXPECT_EQ(&m(3, 1), &m(1, 3));
  // Row 3, column 1 of the stored block keeps its old value.
  EXPECT_EQ(patterns(stored(m)), patterns({0.0L, 0.0L, 7.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L}));
}

TEST(SymmetricMatrix, EqualityComparesTheWholeStoredBlock) {
  symmetric_matrix upper = parse("1 2\n2 3\n");
  symmetric_matrix lower_differs = parse("1 2\n9 3\n");
  EXPECT_FALSE(upper == lower_differs);
  EXPECT_TRUE(upper != lower_differs);
  EXPECT_EQ(write(upper), write(lower_differs));  // yet they print the same

  symmetric_matrix positive_zero = parse("0 1\n1 0\n");
  symmetric_matrix negative_zero = parse("-0 1\n1 -0\n");
  EXPECT_TRUE(positive_zero == negative_zero);
  EXPECT_FALSE(positive_zero != negative_zero);

  symmetric_matrix with_nan(2, 1.0L);
  with_nan(1, 2) = std::numeric_limits<long double>::quiet_NaN();
  EXPECT_FALSE(with_nan == with_nan);
  EXPECT_TRUE(with_nan != with_nan);

  symmetric_matrix one(1, 0.0L);
  symmetric_matrix two(2, 0.0L);
  EXPECT_FALSE(one == two);
  EXPECT_TRUE(one != two);
  EXPECT_TRUE(two == symmetric_matrix(two));
}

TEST(SymmetricMatrix, Norm2SumsSquaresOfTheStrictUpperTriangle) {
  EXPECT_EQ(bits(symmetric_matrix(1, 5.0L).norm2()), bits(0.0L));
  EXPECT_EQ(parse("1 2\n2 3\n").norm2(), 4.0L);
  EXPECT_EQ(parse("1 2\n100 3\n").norm2(), 4.0L);  // lower triangle unseen
  // a(1,2)^2 = 2^64 comes first in row order and swallows the ones.
  EXPECT_EQ(bits(parse("0 4294967296 1 1\n0 0 0 1\n0 0 0 0\n0 0 0 0\n").norm2()), bits(two_64));
}

TEST(SymmetricMatrix, SumsRunInIndexOrder) {
  symmetric_matrix a = parse("18446744073709551616 1 1\n0 1 0\n0 0 1\n");
  const symmetric_matrix q = Matrix_Q(a);
  EXPECT_EQ(bits(q(1, 1)), bits(two_64));
  const symmetric_matrix l = Matrix_L(a);
  EXPECT_EQ(bits(l(1, 1)), bits(two_64));
  EXPECT_EQ(bits(Two_Times_Edges(parse("18446744073709551616 0 0\n0 1 0\n0 0 1\n"))), bits(two_64));
}

// Self-assignment changes nothing; the graph matrices are new values and
// leave their argument as it was (a graph matrix of a matrix into itself
// once silently did nothing).
TEST(SymmetricMatrix, SelfAssignmentAndGraphMatricesLeaveTheArgumentAlone) {
  symmetric_matrix m = parse("1 2 3\n4 5 6\n7 8 9\n");
  const std::vector<std::string> before = patterns(stored(m));
  const long double* block = &m(1, 1);
  symmetric_matrix& self = m;
  EXPECT_EQ(&(m = self), &m);
  symmetric_matrix q = Matrix_Q(m);
  symmetric_matrix l = Matrix_L(m);
  EXPECT_EQ(patterns(stored(m)), before);
  EXPECT_EQ(&m(1, 1), block);
  EXPECT_NE(patterns(stored(q)), before);
  EXPECT_NE(patterns(stored(l)), before);
  m = Matrix_Q(m);
  EXPECT_EQ(patterns(stored(m)), patterns(stored(q)));
}

TEST(SymmetricMatrix, GraphMatricesOfThePath) {
  symmetric_matrix a = adjacency(3, path_edges(3));
  symmetric_matrix q = Matrix_Q(a);
  EXPECT_EQ(patterns(stored(q)), patterns({1, 1, 0, 1, 2, 1, 0, 1, 1}));

  symmetric_matrix l = Matrix_L(a);
  // The non-adjacent pair (1, 3) becomes a negative zero, both triangles.
  EXPECT_EQ(patterns(stored(l)), patterns({1, -1, -0.0L, -1, 2, -1, -0.0L, -1, 1}));
  EXPECT_TRUE(std::signbit(l(1, 3)));
  EXPECT_EQ(Two_Times_Edges(l), 4.0L);
  EXPECT_EQ(write(l), "1 -1 -0 \n-1 2 -1 \n-0 -1 1 \n");
}

TEST(SymmetricMatrix, GraphMatricesSumTheStoredRows) {
  // Vertex 3 has no edges; a(1,1) = 1 counts in row 1; the stored lower
  // triangle (row 2 holds 5) counts in row 2 although access never sees it.
  symmetric_matrix a = parse("1 1 0\n5 0 0\n0 0 0\n");
  symmetric_matrix q = Matrix_Q(a);
  EXPECT_EQ(patterns(stored(q)), patterns({2, 1, 0, 5, 5, 0, 0, 0, 0}));
  EXPECT_FALSE(std::signbit(q(3, 3)));

  symmetric_matrix l = Matrix_L(a);
  EXPECT_EQ(patterns(stored(l)), patterns({2, -1, -0.0L, -5, 5, -0.0L, -0.0L, -0.0L, -0.0L}));
  EXPECT_TRUE(std::signbit(l(3, 3)));
}

TEST(SymmetricMatrix, CopiesAreDeep) {
  symmetric_matrix source = parse("1 2\n3 4\n");
  symmetric_matrix copy(source);
  symmetric_matrix assigned(3, 9.0L);
  assigned = source;
  EXPECT_EQ(assigned.order(), 2);
  EXPECT_NE(&copy(1, 1), &source(1, 1));
  EXPECT_NE(&assigned(1, 1), &source(1, 1));
  source(1, 2) = 20.0L;
  source(1, 1) = 10.0L;
  EXPECT_EQ(patterns(stored(copy)), patterns({1, 2, 3, 4}));
  EXPECT_EQ(patterns(stored(assigned)), patterns({1, 2, 3, 4}));
}

TEST(MatrixWriter, WritesEachNumberWithABlankAndEachRowWithALineFeed) {
  symmetric_matrix m = parse("0 1\n1 0\n");
  EXPECT_EQ(write(m), "0 1 \n1 0 \n");
  symmetric_matrix mirrored = parse("1 2\n3 4\n");
  EXPECT_EQ(write(mirrored), "1 2 \n2 4 \n");
  symmetric_matrix one(1, 5.0L);
  EXPECT_EQ(write(one), "5 \n");
}

// The writer formats numbers exactly as the stream itself would.
TEST(MatrixWriter, FormatsNumbersLikeTheStream) {
  const long double values[] = {0.0L,
                                -0.0L,
                                1.0L,
                                -7.0L,
                                2.5L,
                                1.0L / 3.0L,
                                -1.414213562373L,
                                1e-5L,
                                0.0001L,
                                123456.0L,
                                1234567.0L,
                                999999999999.0L,
                                1e12L,
                                -1234567890123.0L,
                                999999999999999999.0L,
                                1e100L,
                                std::numeric_limits<long double>::infinity(),
                                -std::numeric_limits<long double>::denorm_min()};
  struct format {
    const char* name;
    int precision;
    std::ios_base::fmtflags flags;
  };
  const format formats[] = {{"default", 6, std::ios_base::fmtflags()},
                            {"precision 12", 12, std::ios_base::fmtflags()},
                            {"precision 0", 0, std::ios_base::fmtflags()},
                            {"precision 18", 18, std::ios_base::fmtflags()},
                            {"fixed", 3, std::ios_base::fixed},
                            {"showpos", 12, std::ios_base::showpos}};
  for (const format& f : formats) {
    for (long double v : values) {
      symmetric_matrix m(1, v);
      std::ostringstream got;
      std::ostringstream want;
      for (std::ostringstream* s : {&got, &want}) {
        s->precision(f.precision);
        s->setf(f.flags);
      }
      spectral::catalogue::write_matrix(got, m);
      want << v << " \n";
      EXPECT_EQ(got.str(), want.str()) << f.name << ", " << bits(v);
    }
  }
}

}  // namespace
