// Runs a fuzz target over files instead of generated inputs: each argument
// is a file or a directory whose files are taken in name order.  The seed
// corpus and the regression inputs (named after the fault each one found)
// so run in every test build, with or without the sanitizers.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The files to replay for one argument; false when the path does not exist.
bool files_of(const std::string& path, std::vector<std::string>& names) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return false;
  if (!S_ISDIR(status.st_mode)) {
    names.push_back(path);
    return true;
  }
  if (DIR* dir = ::opendir(path.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || name == "README") continue;
      names.push_back(path + "/" + name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The targets talk on standard output as the programs do (echoes, menus);
  // only the faults on standard error matter here.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  // Every input is read before the first run: a target may change the
  // working directory.
  std::vector<std::pair<std::string, std::string>> inputs;
  for (int k = 1; k < argc; ++k) {
    std::vector<std::string> files;
    if (!files_of(argv[k], files)) {
      std::fprintf(stderr, "replay: no such file or directory: %s\n", argv[k]);
      return 1;
    }
    for (const std::string& name : files) {
      std::ifstream in(name, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", name.c_str());
        return 1;
      }
      inputs.emplace_back(name, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
  }
  for (const auto& [name, bytes] : inputs) {
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", name.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::fprintf(stderr, "replay: %zu inputs, no fault\n", inputs.size());
  return 0;
}
