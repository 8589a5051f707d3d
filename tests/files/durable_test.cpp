// Whole files written durably, read back and appended to, and a private
// directory: the bytes that come back, the failure each call names (file
// and system reason), and no temporary file left however a call ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "directory.h"
#include "durable.h"
#include "error.h"

namespace spectral::files {
namespace {

using bytes = std::vector<unsigned char>;

class scratch_dir : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters in
    // place.
    char name[] = "/tmp/files_test_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  // GoogleTest calls this after a failed assertion in the test as well, so a failing test does not
  // leave its directory behind.
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string in_dir(const std::string& name) const { return dir_ + "/" + name; }
  // Sorted here because a directory is read in no particular order.
  std::vector<std::string> names() const {
    std::vector<std::string> found = directory_names(dir_);
    std::sort(found.begin(), found.end());
    return found;
  }
  std::string dir_;
};

// The message of the spectral::error that `call` throws, with its kind and file checked.
template <typename Call>
std::string failure_of(Call&& call, const std::string& file) {
  // Catches spectral error objects alone; an exception of another type goes on to GoogleTest and
  // fails the test there.
  try {
    call();
  } catch (const error& e) {
    EXPECT_EQ(e.kind(), error_kind::file) << e.what();
    EXPECT_EQ(e.file(), file) << e.what();
    EXPECT_NE(e.system_code(), 0) << e.what();
    return e.what();
  }
  ADD_FAILURE() << "nothing thrown";
  // The empty string makes the caller's comparison of the message fail as well.
  return "";
}

TEST_F(scratch_dir, DurableWritesReplaceTheFileWholeAndLeaveNoTemporary) {
  const std::string first = "first contents";
  write_durably(dir_, "run", first.data(), first.size());
  // 3 << 20 is 3,145,728 bytes.
  const std::string second(3 << 20, 'x');  // more than one block of reading
  write_durably(dir_, "run", second.data(), second.size());
  EXPECT_EQ(names(), std::vector<std::string>{"run"});
  // One byte is put in beforehand to show that reading appends to the buffer and does not clear
  // it.
  bytes back = {'>'};
  ASSERT_TRUE(read_file_if_present(in_dir("run"), back));
  EXPECT_EQ(std::string(back.begin(), back.end()), ">" + second);
  std::string blocks;
  // Blocks arrive in file order, so joining them must give the contents back.
  for_each_block(in_dir("run"), [&](const unsigned char* b, std::size_t n) { blocks.append(b, b + n); });
  EXPECT_EQ(blocks, second);
}

TEST_F(scratch_dir, AppendsComeBackInOrder) {
  append_to_file(in_dir("bucket"), "ab", 2);
  append_to_file(in_dir("bucket"), "cde", 3);
  bytes back;
  read_file(in_dir("bucket"), back);
  EXPECT_EQ(std::string(back.begin(), back.end()), "abcde");
}

TEST_F(scratch_dir, EachFailureNamesItsFileAndTheSystemsReason) {
  const std::string nowhere = in_dir("nowhere");
  // The data first goes to a hidden temporary in the target directory, and so a failed creation
  // names that file and not "run".
  const std::string temporary = nowhere + "/.run.writing." + process_tag();
  EXPECT_EQ(failure_of([&] { write_durably(nowhere, "run", "x", 1); }, temporary),
            "cannot create \"" + temporary + "\": No such file or directory");
  // On Linux /dev/full can be opened, but writes to it fail for lack of space, which reaches the
  // error path of writing rather than that of opening.
  EXPECT_EQ(failure_of([&] { append_to_file("/dev/full", "x", 1); }, "/dev/full"),
            "writing \"/dev/full\" failed: No space left on device");
  EXPECT_EQ(failure_of([&] { bytes b; read_file(nowhere, b); }, nowhere),
            "cannot open \"" + nowhere + "\": No such file or directory");
  // A directory can be opened for reading, and it is the read that fails; hence the message speaks
  // of reading.
  EXPECT_EQ(failure_of([&] { for_each_block(dir_, [](const unsigned char*, std::size_t) {}); }, dir_),
            "reading \"" + dir_ + "\" failed: Is a directory");
  EXPECT_EQ(failure_of([&] { directory_names(nowhere); }, nowhere),
            "cannot read the directory \"" + nowhere + "\": No such file or directory");
  EXPECT_EQ(failure_of([&] { make_directory(nowhere + "/deeper", "the checkpoint directory"); }, nowhere + "/deeper"),
            "cannot create the checkpoint directory \"" + nowhere + "/deeper\": No such file or directory");
  // A missing file is an ordinary answer here: false, no exception, and the buffer as it was.
  bytes untouched = {1, 2};
  EXPECT_FALSE(read_file_if_present(nowhere, untouched));
  EXPECT_EQ(untouched, (bytes{1, 2}));
  EXPECT_TRUE(names().empty());
}

TEST_F(scratch_dir, APrivateDirectoryGoesWithItsFilesEvenWhenUnwound) {
  const std::string path = in_dir("spill");
  try {
    // Lives inside the try block, so the throw below destroys it before the handler is entered.
    const private_directory spill(path, "the spill directory");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type and leaves the permission bits: access for the owner and nobody
    // else.
    EXPECT_EQ(info.st_mode & 0777, 0700U);
    // The two files make the directory non-empty, so its removal has to delete the contents first.
    append_to_file(path + "/bucket-0", "ab", 2);
    append_to_file(path + "/bucket-7", "cd", 2);
    // Never shared: a second one of the same name is refused.
    EXPECT_EQ(failure_of([&] { private_directory again(path, "the spill directory"); }, path),
              "cannot create the spill directory \"" + path + "\": File exists");
    throw std::runtime_error("unwinding");
  } catch (const std::runtime_error&) {
  }
  // Looked at after the unwinding, when the destructor has already run.
  EXPECT_FALSE(file_exists(path));
  EXPECT_TRUE(names().empty());
}

}  // namespace
}  // namespace spectral::files
