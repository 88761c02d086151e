// Fixture of the component tests: one Visander in the in-process harness, the simulated sensor in
// stepped mode, the console trace captured, a private X display for the two windows.
#ifndef VISANDER_TESTS_VISANDERFIXTURE_H
#define VISANDER_TESTS_VISANDERFIXTURE_H

#include <rtm/idl/BasicDataTypeSkel.h>

#include <gtest/gtest.h>
#include <rtm_testing/Harness.h>

#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "XvfbDisplay.h"

// Collects what is written to std::cout while it lives.
class TraceCapture {
 public:
  TraceCapture() : saved_(std::cout.rdbuf(buffer_.rdbuf())) {}
  ~TraceCapture() { std::cout.rdbuf(saved_); }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // Everything since the last take(), forgotten afterwards.
  std::string take();

 private:
  std::ostringstream buffer_;
  std::streambuf* saved_;
};

// Lines of a text, each without its newline.
std::vector<std::string> linesOf(const std::string& text);
// "a\nb\n" from {"a", "b"}.
std::string joinLines(const std::vector<std::string>& lines);

// Scene text: a colour frame of width x height and the given bodies (JSON array elements).
std::string sceneJson(const std::string& bodies, int width = 160, int height = 120);
// A body tracked all the time whose face holds one rotation [deg].
std::string faceBody(int index, unsigned long long trackingId, double pitch, double yaw,
                     double roll);

// Names of the top-level windows the X server knows.
std::set<std::string> xWindowNames();
// X window id of the top-level window with this name; empty when there is none.
std::string xWindowId(const std::string& name);

class VisanderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void loadScene(const std::string& json);
  void createComponent();
  void destroyComponent() { harness_.reset(); }
  rtm_testing::Harness& harness() { return *harness_; }
  // Calls a callback of the component directly, bypassing the lifecycle.
  RTC::RTObject_impl& component() { return harness_->component(); }

  // One new sensor frame, then one cycle of the component.
  void cycle();
  std::vector<RTC::TimedDoubleSeq> faceAngles() {
    return harness_->take<RTC::TimedDoubleSeq>("FaceAngle");
  }

  TraceCapture trace;

 private:
  std::unique_ptr<rtm_testing::Harness> harness_;
};

// The 18 values of a face-angle sample, each slot either empty (0.0) or within TOLERANCE of the
// angles given for it.
struct SlotAngles {
  int slot;
  double pitch;
  double yaw;
  double roll;
};
void expectSample(const RTC::TimedDoubleSeq& sample, const std::vector<SlotAngles>& filled);

#endif
