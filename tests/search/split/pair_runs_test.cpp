// The runs of a split below listing (split/pair_runs.h) as a unit: pairs
// added by several threads at once, under budgets so small that they go
// out as hundreds of runs merged in several passes through windows
// smaller than one pair, come back in the order of pairs, each once; a run
// file is the sent pairs, sorted, back to back; the spill directory goes
// with the runs; and one that cannot be made fails a run only once a run
// must be written.
#include "split/pair_runs.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "directory.h"
#include "durable.h"
#include "error.h"
#include "split/pair_report.h"

namespace spectral::search {
namespace {

// A directory of the test's own, removed with what is left in it.
class scratch_dir {
 public:
  scratch_dir() {
    char name[] = "/tmp/pair_runs_test.XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~scratch_dir() {
    for (const std::string& entry : files::directory_names(path_)) {
      const std::string inner = path_ + "/" + entry;
      for (const std::string& file : files::directory_names(inner)) files::remove_file(inner + "/" + file);
      ::rmdir(inner.c_str());
    }
    ::rmdir(path_.c_str());
  }
  const std::string& path() const { return path_; }
  std::string runs_dir() const { return path_ + "/spectral_search-pairs." + files::process_tag(); }

 private:
  std::string path_;
};

// A pair as the test keeps it, its forms owned.
struct owned_pair {
  long double distance;
  std::int64_t first_number, second_number;
  std::uint64_t first_place, second_place;
  std::string first_form, second_form;
  labelled_pair view() const {
    return {distance, {first_number, first_place, first_form}, {second_number, second_place, second_form}};
  }
};

owned_pair owned(const labelled_pair& p) {
  return {p.distance,     p.first.number, p.second.number,         p.first.place,
          p.second.place, std::string(p.first.form), std::string(p.second.form)};
}

// Every pair of 100 graphs, at three distances (so that most of the order
// rests on the graphs), the graphs' numbers and forms in orders of their
// own unlike their places.
std::vector<owned_pair> every_pair() {
  std::vector<owned_pair> pairs;
  std::uint64_t state = 99;
  for (std::uint64_t a = 0; a < 100; ++a) {
    for (std::uint64_t b = a + 1; b < 100; ++b) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      const auto number = [](std::uint64_t g) { return static_cast<std::int64_t>((g * 37) % 101); };
      const auto form = [](std::uint64_t g) { return "G" + std::to_string((g * 53) % 103); };
      pairs.push_back({static_cast<long double>(state >> 62) / 4, number(a), number(b), a, b, form(a), form(b)});
    }
  }
  return pairs;
}

std::vector<owned_pair> drained(pair_runs& runs) {
  std::vector<owned_pair> out;
  for (labelled_pair p; runs.next(p);) out.push_back(owned(p));
  return out;
}

bool same(const owned_pair& a, const owned_pair& b) {
  return a.distance == b.distance && a.first_number == b.first_number && a.second_number == b.second_number &&
         a.first_place == b.first_place && a.second_place == b.second_place && a.first_form == b.first_form &&
         a.second_form == b.second_form;
}

TEST(PairRuns, ManyRunsFromManyThreadsMergeIntoTheOrderOfPairs) {
  for (const bool by_form : {false, true}) {
    scratch_dir spill;
    const std::vector<owned_pair> all = every_pair();
    std::vector<owned_pair> expected = all;
    const pair_order order{by_form};
    std::sort(expected.begin(), expected.end(),
              [&](const owned_pair& a, const owned_pair& b) { return order(a.view(), b.view()); });
    pair_run_sizes sizes;
    sizes.held_bytes = 4096;  // some 7 pairs a run for each of 4 threads
    sizes.window_bytes = 40;  // less than one pair: every read widens it
    sizes.widest_merge = 3;
    std::vector<owned_pair> got;
    {
      pair_runs runs(4, sizes, spill.path(), by_form);
      std::vector<std::thread> threads;
      for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
          for (std::size_t k = static_cast<std::size_t>(t); k < all.size(); k += 4) runs.add(t, all[k].view());
        });
      }
      for (std::thread& t : threads) t.join();
      runs.finish();
      EXPECT_GT(runs.runs_written(), 600U) << by_form;
      got = drained(runs);
    }
    ASSERT_EQ(got.size(), expected.size()) << by_form;
    for (std::size_t k = 0; k < got.size(); ++k) ASSERT_TRUE(same(got[k], expected[k])) << by_form << " at " << k;
    EXPECT_TRUE(files::directory_names(spill.path()).empty()) << "the runs' directory is left";
  }
}

// Three pairs fill the budget exactly: the third writes them out as one
// run, in the order of pairs, as the bytes a rank sends rank 0.
TEST(PairRuns, ARunFileIsItsSentPairsInOrder) {
  scratch_dir spill;
  const std::vector<owned_pair> three = {{0.5L, 7, 9, 6, 8, "", ""}, {0.25L, 3, 4, 2, 3, "", ""},
                                         {0.5L, 2, 9, 1, 8, "", ""}};
  pair_run_sizes sizes;
  sizes.held_bytes = 3 * (52 + sizeof(labelled_pair));
  sizes.window_bytes = 1 << 16;
  pair_runs runs(1, sizes, spill.path(), false);
  for (const owned_pair& p : three) runs.add(0, p.view());
  ASSERT_EQ(runs.runs_written(), 1U);
  spectral::layout::bytes file;
  files::read_file(spill.runs_dir() + "/run-0", file);
  spectral::layout::bytes expected;
  for (const std::size_t k : {1, 2, 0}) append_sent_pair(expected, three[k].view());
  EXPECT_EQ(file, expected);
}

TEST(PairRuns, ASpillDirectoryThatCannotBeMadeFailsOnlyARunWritten) {
  pair_run_sizes sizes;
  sizes.held_bytes = 1 << 20;
  sizes.window_bytes = 1 << 16;
  const owned_pair p{0.5L, 1, 2, 0, 1, "", ""};
  {
    pair_runs held(1, sizes, "/nonexistent/spill", false);
    held.add(0, p.view());
    held.finish();
    EXPECT_EQ(drained(held).size(), 1U);
  }
  sizes.held_bytes = 1;
  pair_runs spilled(1, sizes, "/nonexistent/spill", false);
  try {
    spilled.add(0, p.view());
    FAIL() << "a run was written nowhere";
  } catch (const spectral::error& refused) {
    EXPECT_NE(std::string(refused.what()).find("/nonexistent/spill"), std::string::npos) << refused.what();
  }
}

}  // namespace
}  // namespace spectral::search
