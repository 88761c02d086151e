/*
 * Redirects this process's descriptors 1 and 2 into files, so that text written below the C++
 * streams is caught as well.
 */
#include "link_test_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>

namespace linktest {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

OutputCapture::OutputCapture() {
  // Text still buffered from before the capture must leave by the old descriptors, or it would
  // turn up in the files.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  savedOut_ = dup(1);
  savedErr_ = dup(2);
  const int out = open(dir_.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(dir_.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  dup2(err, 2);
  close(out);
  close(err);
}

OutputCapture::~OutputCapture() { finish(); }

std::string OutputCapture::out() const { return proc_testing::readFile(dir_.file("stdout")); }
std::string OutputCapture::err() const { return proc_testing::readFile(dir_.file("stderr")); }

void OutputCapture::finish() {
  // A negative savedOut_ marks a finished capture, so the destructor does nothing after an
  // explicit finish().
  if (savedOut_ < 0) return;
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  dup2(savedOut_, 1);
  dup2(savedErr_, 2);
  close(savedOut_);
  close(savedErr_);
  savedOut_ = savedErr_ = -1;
  out_ = out();
  err_ = err();
}

}  // namespace linktest
