// Fixtures for the serial link tests: capture of this process's standard output and error, where
// the link prints its console lines.
#pragma once

#include <proc_testing/ProcTesting.h>

#include <string>
#include <vector>

namespace linktest {

std::vector<std::string> lines(const std::string& text);

// Sends file descriptors 1 and 2 to files until finish(), which hands out what was written.
class OutputCapture {
 public:
  OutputCapture();
  ~OutputCapture();
  std::string out() const;  // so far, while capturing
  std::string err() const;
  void finish();
  const std::string& finalOut() const { return out_; }
  const std::string& finalErr() const { return err_; }

 private:
  proc_testing::TempDir dir_{"linktest"};
  std::string out_, err_;
  int savedOut_ = -1, savedErr_ = -1;
};

}  // namespace linktest
