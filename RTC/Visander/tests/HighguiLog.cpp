/*
 * Records window calls together with how much trace text had been written when each was made, so
 * that both can be merged into one ordered text. The wrappers at the end report to the log that is
 * currently active and then forward to the real function; without an active log they only forward.
 */
#include "HighguiLog.h"

#include <algorithm>
#include <iostream>

namespace {
HighguiLog* active = nullptr;
}

// Construction makes this log the target of the wrappers, and destruction detaches them, so only
// one log should live at a time.
HighguiLog::HighguiLog() { active = this; }
HighguiLog::~HighguiLog() { active = nullptr; }

void HighguiLog::clear() {
  calls_.clear();
  shown_.clear();
}

void HighguiLog::call(const std::string& line) {
  // The trace is captured in a string stream, whose put position is the length written so far.
  calls_.emplace_back(static_cast<long long>(std::cout.tellp()), line);
}

// The clone preserves the pixels as shown even if the caller later reuses its buffer; the data
// pointer records which buffer was passed.
void HighguiLog::show(const std::string& window, const cv::Mat& image) {
  call("[imshow " + window + "]");
  shown_.push_back({window, image.data, image.clone()});
}

// For example, trace "a\nb\n" with call "[x]" at position 2 gives "a\n[x]\nb\n".
std::string HighguiLog::interleave(const std::string& trace) const {
  std::string text;
  std::size_t from = 0;
  for (const auto& c : calls_) {
    // Clamped to the trace's bounds: tellp() yields -1 on failure, which counts as 0.
    const std::size_t at = std::min(trace.size(), static_cast<std::size_t>(std::max(0LL, c.first)));
    if (at > from) text += trace.substr(from, at - from);
    // Never moves backwards, so no trace text is repeated; calls at equal positions follow each
    // other in call order.
    from = std::max(from, at);
    text += c.second + "\n";
  }
  return text + trace.substr(std::min(from, trace.size()));
}

// The wrappers, under the linker's names of the functions they stand in for.
extern "C" {
// These mangled names must match the library's signatures exactly, or the linker will not redirect
// the calls.
void __real__ZN2cv11namedWindowERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEi(
    const std::string& name, int flags);
void __wrap__ZN2cv11namedWindowERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEi(
    const std::string& name, int flags) {
  if (active) active->call("[namedWindow " + name + " " + std::to_string(flags) + "]");
  __real__ZN2cv11namedWindowERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEi(name, flags);
}

void __real__ZN2cv6imshowERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKNS_11_InputArrayE(
    const std::string& name, const cv::_InputArray& image);
void __wrap__ZN2cv6imshowERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKNS_11_InputArrayE(
    const std::string& name, const cv::_InputArray& image) {
  if (active) active->show(name, image.getMat());
  __real__ZN2cv6imshowERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKNS_11_InputArrayE(
      name, image);
}

int __real__ZN2cv7waitKeyEi(int delay);
int __wrap__ZN2cv7waitKeyEi(int delay) {
  if (active) active->call("[waitKey " + std::to_string(delay) + "]");
  return __real__ZN2cv7waitKeyEi(delay);
}

void __real__ZN2cv17destroyAllWindowsEv();
void __wrap__ZN2cv17destroyAllWindowsEv() {
  if (active) active->call("[destroyAllWindows]");
  __real__ZN2cv17destroyAllWindowsEv();
}
}
