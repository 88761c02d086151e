/*
 * Plays the base on the master end of a pseudo-terminal while the link under test opens the device
 * end by its path. The waiting methods call collect() until their condition holds or the deadline
 * passes; it gathers bytes in pending_ and moves whole frames to frames_. No thread runs here, so
 * frames are taken in only during those waits.
 */
#include "component_scripted_base.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>

namespace kestro_testing {

namespace {

using Clock = std::chrono::steady_clock;

const std::chrono::seconds DEADLINE(10);
const size_t FRAME_SIZE = 8;     // [bytes] 02 02 08 00 RIGHT LEFT SEQ 03
const size_t PACKET_SIZE = 145;  // [bytes]

}  // namespace

ScriptedBase::ScriptedBase() {
  termios raw;
  cfmakeraw(&raw);
  char name[256] = {};
  if (openpty(&master_, &device_, name, &raw, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  path_ = name;
}

ScriptedBase::~ScriptedBase() {
  close(master_);
  close(device_);
}

// On a timeout it returns the frames it has, possibly fewer than `count`, so callers must check
// the size.
const std::vector<Wheels>& ScriptedBase::waitForFrames(size_t count) {
  const auto deadline = Clock::now() + DEADLINE;
  while (frames_.size() < count && Clock::now() < deadline) collect();
  return frames_;
}

const std::vector<Wheels>& ScriptedBase::waitForLastFrame(Wheels wheels) {
  const auto deadline = Clock::now() + DEADLINE;
  while ((frames_.empty() || frames_.back() != wheels) && Clock::now() < deadline) collect();
  return frames_;
}

void ScriptedBase::collect() {
  // The short poll lets the waiting loops look at their deadline again even on a silent line.
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, 10) <= 0) return;
  unsigned char buffer[256];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) pending_.insert(pending_.end(), buffer, buffer + n);
  // A read may end inside a frame: 20 bytes yield two frames, and the remaining 4 wait for the
  // next call.
  while (pending_.size() >= FRAME_SIZE) {
    if (pending_[0] != 0x02 || pending_[7] != 0x03)
      throw std::runtime_error("the line carries something other than command frames");
    // Byte 5 is left and byte 4 right; the signed cast turns 0x9c back into -100.
    frames_.emplace_back(static_cast<int8_t>(pending_[5]), static_cast<int8_t>(pending_[4]));
    pending_.erase(pending_.begin(), pending_.begin() + FRAME_SIZE);
  }
}

void ScriptedBase::send(const std::vector<unsigned char>& bytes) {
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("writing to the pseudo-terminal failed");
}

bool ScriptedBase::waitUntilUnread(size_t count) {
  const auto deadline = Clock::now() + DEADLINE;
  for (;;) {
    int unread = 0;
    // Counts the bytes waiting on the device side without consuming any.
    if (ioctl(device_, FIONREAD, &unread) != 0) return false;
    if (static_cast<size_t>(unread) == count) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::vector<unsigned char> packet(const Counts& left, const Counts& right) {
  std::vector<unsigned char> p(PACKET_SIZE, 0);
  p[0] = 0x02;
  p[1] = 0x99;
  p[2] = 0x91;
  for (size_t i = 0; i < left.size(); ++i) {
    p[6 + 7 * i] = right[i] & 0xFF;
    p[7 + 7 * i] = left[i] & 0xFF;
    // Left -700 is 0xD44 and right -100 is 0xF9C in 12 bits, so the low bytes are 0x44 and 0x9C
    // and this one is 0xDF.
    p[8 + 7 * i] = ((left[i] >> 4) & 0xF0) | ((right[i] >> 8) & 0x0F);
  }
  return p;
}

}  // namespace kestro_testing
