// What the kd-tree searches and the pair commands decide on: one row of
// coordinates per graph, read as doubles, each graph's trace, the exact distance of
// two graphs, and how far a double distance of two rows may lie from that
// exact distance.  spectra_table holds every exact spectrum; screened_spectra
// holds double spectra and computes an exact one only when it is needed.
#ifndef SPECTRAL_SEARCH_POINTS_SEARCH_POINTS_H
#define SPECTRAL_SEARCH_POINTS_SEARCH_POINTS_H

#include <cstddef>
#include <cstdint>

namespace spectral::search {

class search_points {
 public:
  virtual ~search_points() = default;
  virtual std::size_t size() const = 0;
  // The number of coordinates: the largest order read.
  virtual int dimension() const = 0;
  // Writes the graph's dimension() coordinates to out.
  virtual void row(std::size_t graph, double* out) const = 0;
  // The sum of the graph's eigenvalues in ticks (10^-12), up to slack():
  // for two graphs |trace difference| - slack() bounds their double
  // distance from below, and the sums of their two rows differ from their
  // traces' difference by at most slack().
  virtual std::int64_t trace_ticks(std::size_t graph) const = 0;
  // A bound on |d - s| for the exact distance d of two graphs and the
  // distance s computed in double from their rows in any order of summation.
  virtual double slack() const = 0;
  // The distance tools' distance of two graphs, bit for bit; thread-safe.
  virtual long double distance(std::size_t a, std::size_t b) const = 0;
  // When every row is held as floats (row() widens them, exactly): the
  // first of them, row r at float_rows() + r * dimension(), so that a tree
  // may read them in place instead of keeping a double copy; null
  // otherwise.  Graph g's row is float_row_of(g).
  virtual const float* float_rows() const { return nullptr; }
  virtual std::size_t float_row_of(std::size_t graph) const { return graph; }
};

}  // namespace spectral::search

#endif
