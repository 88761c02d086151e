// The base's end of a pseudo-terminal, played by a test: it collects the command frames the
// link writes and sends the sensor packets the test chooses.
#ifndef KESTRO_COMPONENT_SCRIPTED_BASE_H
#define KESTRO_COMPONENT_SCRIPTED_BASE_H

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kestro_testing {

using Wheels = std::pair<int, int>;  // left, right
using Counts = std::array<int, 16>;  // one encoder count per sample of a packet

class ScriptedBase {
 public:
  ScriptedBase();
  ~ScriptedBase();
  ScriptedBase(const ScriptedBase&) = delete;
  ScriptedBase& operator=(const ScriptedBase&) = delete;

  // The device path, as serialPortName.
  const std::string& path() const { return path_; }

  // Waits (with a deadline) until `count` frames have arrived in all; returns every frame so far.
  const std::vector<Wheels>& waitForFrames(size_t count);
  // Waits (with a deadline) until the newest frame is `wheels`; returns every frame so far.
  const std::vector<Wheels>& waitForLastFrame(Wheels wheels);

  void send(const std::vector<unsigned char>& bytes);

  // True once exactly `count` of the bytes sent wait unread on the device side: all of them
  // have arrived there, or the link has read all but `count`.
  bool waitUntilUnread(size_t count);

 private:
  int master_ = -1;
  // Kept open, so that the link's opening and closing never hang the line up; shows what is
  // still unread.
  int device_ = -1;
  std::string path_;
  // Takes what has arrived, waiting up to 10 ms for it.
  void collect();

  std::vector<unsigned char> pending_;
  std::vector<Wheels> frames_;
};

// A 0x99 sensor packet carrying the given encoder counts (12-bit two's complement).
std::vector<unsigned char> packet(const Counts& left, const Counts& right);

}  // namespace kestro_testing

#endif
