// The cospectral engine on a table of keys built by hand: equal keys, and
// only equal ones, make a class (keys that are prefixes of each other or
// differ in a trailing zero byte stay apart), each class in input order,
// the classes by their first graph; the same with the keys spread over
// blocks of four bytes, and over two tables joined.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "commands/cospectral.h"
#include "error.h"

namespace spectral::search {
namespace {

TEST(CospectralEngine, EqualKeysMakeTheClassesInInputOrder) {
  const std::vector<std::string> keys = {"b", "a", "b", "ab", "a", "b", "c", std::string("a\0", 2), ""};
  key_table whole;
  key_table first(2);
  key_table rest(2);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(keys[k].data());
    (k < 4 ? first : rest).add(bytes, keys[k].size());
    whole.add(bytes, keys[k].size());
  }
  first.append(rest);  // the tables of two workers, one after the other
  for (const key_table* table : {&whole, &first}) {
    const key_groups groups = group_by_key(*table);
    std::vector<std::vector<std::uint32_t>> classes;
    for (const key_groups::span& c : groups.classes) classes.emplace_back(groups.members(c), groups.members(c) + c.size);
    EXPECT_EQ(classes, (std::vector<std::vector<std::uint32_t>>{{0, 2, 5}, {1, 4}}));
    EXPECT_EQ(groups.counts.graphs, 9U);
    EXPECT_EQ(groups.counts.with_mate, 5U);
    EXPECT_EQ(groups.counts.distinct, 6U);
    EXPECT_EQ(groups.counts.classes, 2U);
    EXPECT_EQ(groups.counts.classes_of_size, (std::map<std::uint64_t, std::uint64_t>{{2, 1}, {3, 1}}));
  }
  const key_groups none = group_by_key(key_table());
  EXPECT_TRUE(none.classes.empty());
  EXPECT_EQ(none.counts.distinct, 0U);
  const unsigned char five[5] = {1, 2, 3, 4, 5};
  EXPECT_THROW(first.add(five, 5), spectral::error);  // longer than a block
}

TEST(CospectralEngine, AClearedTableStartsAgainAtIndexZero) {
  key_table table(2);
  const unsigned char bytes[4] = {1, 2, 3, 4};
  for (int k = 0; k < 3; ++k) table.add(bytes, 4);
  table.clear();
  table.add(bytes + 1, 2);
  ASSERT_EQ(table.size(), 1U);
  EXPECT_EQ(std::vector<unsigned char>(table.key(0), table.key(0) + table.length(0)), (std::vector<unsigned char>{2, 3}));
}

}  // namespace
}  // namespace spectral::search
