// Temporary directories and whole-file reads and writes.
#include <proc_testing/ProcTesting.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace proc_testing {

// Creates and removes temporary directories, and reads and writes whole files in binary mode.
// Failing to create a directory or write a file throws, while a missing file reads as empty.
TempDir::TempDir(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the real name.
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error("cannot create a temporary directory " + pattern + ": " +
                             std::strerror(errno));
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // Given an error_code, remove_all stores a file system error there instead of throwing out of
  // the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Flushing here brings out write errors that the ofstream's destructor would swallow; a failed
  // open is caught here too.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace proc_testing
