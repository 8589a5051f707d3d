// spectrum against independent routes: LAPACK's dsyev in double, the trace
// and Frobenius identities, relabelled vertices, and facts of spectral
// graph theory that hold for every graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "matrix_support.h"

using namespace matrix_test;

#ifdef HAVE_LAPACK
// LAPACK's symmetric eigensolver (gfortran calling convention: the lengths
// of the two character arguments follow the others).
extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                       double* work, const int* lwork, int* info, std::size_t jobz_length,
                       std::size_t uplo_length);
#endif

namespace {

// A dense symmetric matrix with both triangles filled.
struct dense {
  int n;
  std::vector<long double> a;  // row order
  long double at(int r, int c) const { return a[static_cast<std::size_t>(r) * n + c]; }
};

// Through the reader, the one way to fill both stored triangles, which the
// row sums of Matrix_Q and Matrix_L take.  21 digits carry an extended value
// exactly.
symmetric_matrix to_matrix(const dense& d) {
  std::string text;
  char number[64];
  for (int r = 0; r < d.n; ++r) {
    for (int c = 0; c < d.n; ++c) {
      std::snprintf(number, sizeof number, "%.21Lg ", d.at(r, c));
      text += number;
    }
    text += "\n";
  }
  symmetric_matrix m = parse(text);
  EXPECT_EQ(m.order(), d.n);
  return m;
}

enum class entries { integer, real, adjacency };

// Entries are doubles, so LAPACK sees exactly the same matrix.
dense random_matrix(std::mt19937& rng, int n, entries kind) {
  dense d{n, std::vector<long double>(static_cast<std::size_t>(n) * n, 0.0L)};
  std::uniform_int_distribution<int> integer(-9, 9);
  std::uniform_real_distribution<double> real(-10.0, 10.0);
  std::bernoulli_distribution edge(std::uniform_real_distribution<double>(0.15, 0.85)(rng));
  for (int r = 0; r < n; ++r) {
    for (int c = r; c < n; ++c) {
      long double v = 0.0L;
      switch (kind) {
        case entries::integer: v = integer(rng); break;
        case entries::real: v = real(rng); break;
        case entries::adjacency: v = (r != c && edge(rng)) ? 1.0L : 0.0L; break;
      }
      d.a[static_cast<std::size_t>(r) * n + c] = v;
      d.a[static_cast<std::size_t>(c) * n + r] = v;
    }
  }
  return d;
}

struct sample {
  std::string name;
  dense matrix;
};

// A few hundred matrices of orders 1 ... 12, always the same ones.
std::vector<sample> samples() {
  std::mt19937 rng(20240611);
  std::vector<sample> out;
  const entries kinds[] = {entries::integer, entries::real, entries::adjacency};
  const char* names[] = {"integer", "real", "adjacency"};
  for (int k = 0; k < 3; ++k) {
    for (int count = 0; count < 100; ++count) {
      const int n = 1 + count % 12;
      out.push_back({std::string(names[k]) + " #" + std::to_string(count) + " order " + std::to_string(n),
                     random_matrix(rng, n, kinds[k])});
    }
  }
  return out;
}

// The method written out step by step on symmetric_matrix itself: a full
// snapshot S of W for every rotation, the pivot search as a pass of its own,
// the measure from norm2.  The solver must agree to the last bit, which shows
// in its rounded results through the signs of zeros and through values next
// to a rounding boundary.
std::vector<long double> step_by_step(const symmetric_matrix& a) {
  symmetric_matrix w(a);
  const int n = w.order();
  long double measure = a.norm2();
  for (;;) {
    long double pivot = -1.0L;
    int i = 0;
    int j = 0;
    for (int p = 1; p < n; ++p) {
      for (int q = p + 1; q <= n; ++q) {
        if (std::fabs(w(p, q)) > pivot) {
          pivot = std::fabs(w(p, q));
          i = p;
          j = q;
        }
      }
    }
    if (!(pivot > 0.0L)) break;
    const long double x = -w(i, j);
    const long double y = (w(j, j) - w(i, i)) / 2.0L;
    const long double sigma = y < 0.0L ? -1.0L : 1.0L;
    const long double r = std::sqrt(x * x + y * y);
    const long double omega = (sigma * x) / r;
    const long double s = omega / std::sqrt((std::sqrt(1.0L - omega * omega) + 1.0L) * 2.0L);
    const long double c = std::sqrt(1.0L - s * s);
    symmetric_matrix snap(w);
    for (int k = 1; k <= n; ++k) {
      if (k == i || k == j) continue;
      w(i, k) = snap(i, k) * c + snap(j, k) * s;
      w(j, k) = snap(j, k) * c - snap(i, k) * s;
    }
    w(i, i) = ((snap(i, i) * c) * c + (snap(j, j) * s) * s) + ((snap(i, j) + snap(i, j)) * s) * c;
    w(j, j) = ((snap(i, i) * s) * s + (snap(j, j) * c) * c) - ((snap(i, j) + snap(i, j)) * s) * c;
    w(i, j) = ((snap(j, j) - snap(i, i)) * s) * c + snap(i, j) * (c * c - s * s);
    const long double next = w.norm2();
    if (!(next < measure && measure >= 1e-20)) break;
    measure = next;
  }
  std::vector<long double> result;
  for (int k = 1; k <= n; ++k) {
    result.push_back(static_cast<long double>(std::round(static_cast<double>(w(k, k) * 1e12L))) / 1e12L);
  }
  std::stable_sort(result.begin(), result.end(), [](long double u, long double v) { return u < v; });
  return result;
}

TEST(SpectrumProperties, AgreesBitForBitWithTheMethodStepByStep) {
  for (const sample& s : samples()) {
    const symmetric_matrix m = to_matrix(s.matrix);
    EXPECT_EQ(patterns(spectrum(m)), patterns(step_by_step(m))) << s.name;
  }
}

// Elements that no graph has: full 64-bit significands over a wide range of
// exponents, equal magnitudes of both signs (the pivot is the first of them
// in row order), signed zeros, and now and then an infinity or a NaN (which
// never wins the pivot).  The lower triangle holds other values, which the
// solver must not read.
symmetric_matrix awkward_matrix(std::mt19937_64& rng, int n, bool with_specials) {
  std::uniform_int_distribution<int> choice(0, 15);
  std::uniform_int_distribution<int> exponent(-40, 40);
  auto random_value = [&] {
    const long double significand = static_cast<long double>(rng() | (1ULL << 63)) / 18446744073709551616.0L;
    const long double v = std::ldexp(significand, exponent(rng));
    return (rng() & 1) != 0 ? -v : v;
  };
  std::vector<long double> a(static_cast<std::size_t>(n) * n);
  for (long double& v : a) v = random_value();  // the lower triangle keeps these
  long double repeated = random_value();
  for (int r = 0; r < n; ++r) {
    for (int c = r; c < n; ++c) {
      long double& v = a[static_cast<std::size_t>(r) * n + c];
      switch (choice(rng)) {
        case 0: v = 0.0L; break;
        case 1: v = -0.0L; break;
        case 2: case 3: v = repeated; break;
        case 4: case 5: v = -repeated; break;
        case 6: v = std::round(v); break;
        case 7:
          if (with_specials) v = (rng() & 1) != 0 ? NAN : ((rng() & 1) != 0 ? INFINITY : -INFINITY);
          break;
        default: break;
      }
    }
  }
  return symmetric_matrix(n, a);
}

TEST(SpectrumProperties, AgreesBitForBitOnAwkwardElements) {
  std::mt19937_64 rng(20261217);
  // Orders 1 to 20, and one past the orders the solver holds on the stack.
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 33}) {
    for (int count = 0; count < 6; ++count) {
      const bool with_specials = count >= 4;
      const symmetric_matrix m = awkward_matrix(rng, n, with_specials);
      EXPECT_EQ(patterns(spectrum(m)), patterns(step_by_step(m)))
          << "order " << n << " #" << count << (with_specials ? " with NaN or infinity" : "");
    }
  }
}

#ifdef HAVE_LAPACK
std::vector<double> lapack_eigenvalues(const dense& d) {
  const int n = d.n;
  std::vector<double> a(d.a.begin(), d.a.end());  // symmetric: row order is column order
  std::vector<double> w(n);
  int lwork = -1;
  int info = 0;
  double query = 0.0;
  dsyev_("N", "U", &n, a.data(), &n, w.data(), &query, &lwork, &info, 1, 1);
  lwork = static_cast<int>(query);
  std::vector<double> work(static_cast<std::size_t>(lwork));
  dsyev_("N", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
  EXPECT_EQ(info, 0);
  return w;  // ascending
}
#endif

TEST(SpectrumProperties, AgreesWithLapack) {
#ifndef HAVE_LAPACK
  GTEST_SKIP() << "LAPACK not found at configure time";
#else
  for (const sample& s : samples()) {
    const std::vector<long double> got = spectrum(to_matrix(s.matrix));
    const std::vector<double> want = lapack_eigenvalues(s.matrix);
    ASSERT_EQ(got.size(), want.size()) << s.name;
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_NEAR(static_cast<double>(got[k]), want[k], 1e-9) << s.name << ", position " << k;
    }
  }
#endif
}

// Rotations keep the trace and the Frobenius norm; the only loss is the
// rounding of each eigenvalue to 12 decimals (at most about 5e-13 each).
TEST(SpectrumProperties, TraceAndFrobeniusNorm) {
  for (const sample& s : samples()) {
    const dense& d = s.matrix;
    const std::vector<long double> got = spectrum(to_matrix(d));
    long double trace = 0.0L;
    long double frobenius2 = 0.0L;
    for (int r = 0; r < d.n; ++r) {
      trace += d.at(r, r);
      for (int c = 0; c < d.n; ++c) frobenius2 += d.at(r, c) * d.at(r, c);
    }
    long double sum = 0.0L;
    long double squares = 0.0L;
    long double magnitudes = 0.0L;
    for (long double v : got) {
      sum += v;
      squares += v * v;
      magnitudes += std::fabs(v);
    }
    EXPECT_NEAR(static_cast<double>(sum), static_cast<double>(trace), d.n * 1e-12) << s.name;
    EXPECT_NEAR(static_cast<double>(squares), static_cast<double>(frobenius2),
                static_cast<double>(1.1e-12L * magnitudes + 1e-15L * frobenius2 + 1e-20L))
        << s.name;
  }
}

// The spectrum belongs to the graph, not to its labelling.  The rotations
// taken depend on the labelling, so only closeness is guaranteed; how often
// the results agree exactly (in value, and bit for bit) is reported.
TEST(SpectrumProperties, RelabellingKeepsTheSpectrum) {
  std::mt19937 rng(7);
  int compared = 0;
  int equal = 0;
  int bit_exact = 0;
  for (const sample& s : samples()) {
    const dense& d = s.matrix;
    std::vector<int> label(d.n);
    std::iota(label.begin(), label.end(), 0);
    std::shuffle(label.begin(), label.end(), rng);
    dense relabelled{d.n, d.a};
    for (int r = 0; r < d.n; ++r) {
      for (int c = 0; c < d.n; ++c) relabelled.a[static_cast<std::size_t>(r) * d.n + c] = d.at(label[r], label[c]);
    }
    const std::vector<long double> original = spectrum(to_matrix(d));
    const std::vector<long double> moved = spectrum(to_matrix(relabelled));
    ASSERT_EQ(original.size(), moved.size());
    for (std::size_t k = 0; k < original.size(); ++k) {
      EXPECT_NEAR(static_cast<double>(moved[k]), static_cast<double>(original[k]), 1e-9) << s.name;
    }
    ++compared;
    equal += original == moved;
    bit_exact += patterns(original) == patterns(moved);
  }
  std::cout << "relabelled spectra: " << equal << " of " << compared << " equal in value, " << bit_exact
            << " bit for bit (equal values differ in bits only by the sign of a zero)\n";
  RecordProperty("compared", compared);
  RecordProperty("equal", equal);
  RecordProperty("bit_exact", bit_exact);
}

std::vector<long double> laplacian_spectrum(const symmetric_matrix& a) {
  symmetric_matrix l(1, 0.0L);
  return spectrum(Matrix_L(a));
}

std::vector<long double> signless_spectrum(const symmetric_matrix& a) {
  symmetric_matrix q(1, 0.0L);
  return spectrum(Matrix_Q(a));
}

// Adding an edge adds L(e) = (u - v)(u - v)^T, positive semidefinite of
// trace 2 (and |u + v| |u + v|^T for Q): every eigenvalue moves up, by 2 in
// all.
TEST(SpectrumProperties, AddingAnEdgeRaisesLaplacianSpectraByTwoInAll) {
  std::mt19937 rng(11);
  int graphs_checked = 0;
  for (int round = 0; round < 120; ++round) {
    const int n = 2 + round % 11;
    dense d = random_matrix(rng, n, entries::adjacency);
    std::vector<std::pair<int, int>> missing;
    for (int r = 0; r < n; ++r) {
      for (int c = r + 1; c < n; ++c) {
        if (d.at(r, c) == 0.0L) missing.emplace_back(r, c);
      }
    }
    if (missing.empty()) continue;
    const auto e = missing[std::uniform_int_distribution<std::size_t>(0, missing.size() - 1)(rng)];
    dense added = d;
    added.a[static_cast<std::size_t>(e.first) * n + e.second] = 1.0L;
    added.a[static_cast<std::size_t>(e.second) * n + e.first] = 1.0L;
    const symmetric_matrix before = to_matrix(d);
    const symmetric_matrix after = to_matrix(added);
    ++graphs_checked;
    for (int laplacian = 0; laplacian < 2; ++laplacian) {
      const std::vector<long double> x = laplacian ? laplacian_spectrum(before) : signless_spectrum(before);
      const std::vector<long double> y = laplacian ? laplacian_spectrum(after) : signless_spectrum(after);
      const char* which = laplacian ? "L" : "Q";
      long double total = 0.0L;
      for (int k = 0; k < n; ++k) {
        const long double difference = y[k] - x[k];
        EXPECT_GE(static_cast<double>(difference), -1e-12) << which << ", round " << round << ", position " << k;
        total += difference;
      }
      EXPECT_NEAR(static_cast<double>(total), 2.0, 1e-9) << which << ", round " << round;
    }
  }
  EXPECT_GT(graphs_checked, 100);
}

TEST(SpectrumProperties, PathAndCycleAdjacencySpectraAreTwoApart) {
  for (int n = 3; n <= 20; ++n) {
    const std::vector<long double> path = spectrum(adjacency(n, path_edges(n)));
    const std::vector<long double> cycle = spectrum(adjacency(n, cycle_edges(n)));
    long double distance = 0.0L;
    for (int k = 0; k < n; ++k) distance += std::fabs(path[k] - cycle[k]);
    EXPECT_NEAR(static_cast<double>(distance), 2.0, 1e-9) << "n = " << n;
  }
}

}  // namespace
