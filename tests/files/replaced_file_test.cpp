// A file replaced whole: the earlier file stands until commit and is
// replaced then, no temporary file is left however the object ends, a
// symbolic link keeps pointing at the file replaced, and a device is
// written into, never renamed over.
#include "replaced_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "directory.h"
#include "error.h"

namespace spectral::files {
namespace {

class replaced : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/replaced_file_test_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string in_dir(const std::string& name) const { return dir_ + "/" + name; }
  std::string contents(const std::string& name) const {
    std::ifstream in(in_dir(name));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void put(const std::string& name, const std::string& text) const { std::ofstream(in_dir(name)) << text; }
  std::size_t entries() const { return directory_names(dir_).size(); }
  std::string dir_;
};

TEST_F(replaced, TheEarlierFileStandsUntilCommitAndNoTemporaryIsLeft) {
  put("out", "earlier");
  {
    replaced_file out(in_dir("out"));
    out.write("new ", 4);
    out.write("text", 4);
    EXPECT_EQ(contents("out"), "earlier");
    EXPECT_EQ(entries(), 2U);  // the file and its temporary
    out.commit();
  }
  EXPECT_EQ(contents("out"), "new text");
  EXPECT_EQ(entries(), 1U);
  {
    replaced_file abandoned(in_dir("out"));
    abandoned.write("half", 4);
  }
  EXPECT_EQ(contents("out"), "new text");
  EXPECT_EQ(entries(), 1U);
  {
    replaced_file fresh(in_dir("fresh"));
    fresh.commit();
  }
  EXPECT_EQ(contents("fresh"), "");
}

TEST_F(replaced, ALinkKeepsPointingAtTheFileItReplaces) {
  put("target", "earlier");
  ASSERT_EQ(::symlink("target", in_dir("link").c_str()), 0);
  replaced_file out(in_dir("link"));
  out.write("later", 5);
  out.commit();
  struct stat info;
  ASSERT_EQ(::lstat(in_dir("link").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(contents("target"), "later");
}

// A device is written straight into: /dev/null takes everything, /dev/full
// fails the write with its reason, and both stay devices.
TEST(replaced_device, IsWrittenIntoNeverRenamedOver) {
  replaced_file null("/dev/null");
  null.write("x", 1);
  null.commit();
  try {
    replaced_file full("/dev/full");
    full.write("x", 1);
    full.commit();
    ADD_FAILURE() << "writing /dev/full succeeded";
  } catch (const error& e) {
    EXPECT_EQ(std::string(e.what()), "writing \"/dev/full\" failed: No space left on device");
  }
  for (const char* device : {"/dev/null", "/dev/full"}) {
    struct stat info;
    ASSERT_EQ(::stat(device, &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << device;
  }
}

TEST_F(replaced, AFileThatCannotBeMadeIsNamed) {
  for (const std::string& name : {in_dir("none/out"), dir_}) {
    try {
      replaced_file out(name);
      ADD_FAILURE() << name << " was opened";
    } catch (const error& e) {
      EXPECT_EQ(e.file(), name);
      EXPECT_EQ(std::string(e.what()).rfind("cannot create \"" + name + "\": ", 0), 0U) << e.what();
    }
  }
}

}  // namespace
}  // namespace spectral::files
