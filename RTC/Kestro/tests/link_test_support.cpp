#include "link_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace linktest {

namespace {
std::string makeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base ? base : "/tmp") + "/linktest.XXXXXX";
  if (!mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp failed");
  return pattern;
}
}  // namespace

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

BaseSim::BaseSim(const std::vector<std::string>& options) : dir_(makeTempDir()) {
  std::vector<std::string> args = {BASESIM_PATH, "--path-file", dir_ + "/path", "--log",
                                   dir_ + "/frames.log"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, (dir_ + "/stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int error = posix_spawn(&pid_, BASESIM_PATH, &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (error != 0) throw std::runtime_error("cannot start basesim");
  if (!waitUntil([&] { return !readFile(dir_ + "/path").empty(); }))
    throw std::runtime_error("basesim wrote no device path");
  device_ = lines(readFile(dir_ + "/path")).at(0);
}

BaseSim::~BaseSim() {
  if (!exited()) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  for (const char* name : {"/path", "/frames.log", "/stderr"}) std::remove((dir_ + name).c_str());
  rmdir(dir_.c_str());
}

bool BaseSim::exited() {
  if (pid_ < 0) return true;
  if (waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
  pid_ = -1;
  return true;
}

std::vector<LoggedFrame> BaseSim::frames() const {
  std::vector<LoggedFrame> frames;
  for (const std::string& line : lines(readFile(dir_ + "/frames.log"))) {
    LoggedFrame f;
    int used = 0;
    if (std::sscanf(line.c_str(), "t=%lf seq=%d left=%d right=%d bytes=%n", &f.t, &f.seq, &f.left,
                    &f.right, &used) == 4 &&
        used > 0) {
      f.bytes = line.substr(used);
      frames.push_back(f);
    }
  }
  return frames;
}

OutputCapture::OutputCapture() {
  const std::string dir = makeTempDir();
  outPath_ = dir + "/stdout";
  errPath_ = dir + "/stderr";
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  savedOut_ = dup(1);
  savedErr_ = dup(2);
  const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  dup2(err, 2);
  close(out);
  close(err);
}

OutputCapture::~OutputCapture() { finish(); }

std::string OutputCapture::out() const { return readFile(outPath_); }
std::string OutputCapture::err() const { return readFile(errPath_); }

void OutputCapture::finish() {
  if (savedOut_ < 0) return;
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  dup2(savedOut_, 1);
  dup2(savedErr_, 2);
  close(savedOut_);
  close(savedErr_);
  savedOut_ = savedErr_ = -1;
  out_ = readFile(outPath_);
  err_ = readFile(errPath_);
  std::remove(outPath_.c_str());
  std::remove(errPath_.c_str());
  rmdir(outPath_.substr(0, outPath_.rfind('/')).c_str());
}

}  // namespace linktest
