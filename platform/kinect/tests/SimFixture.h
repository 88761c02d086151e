// Shared set-up of the simulated sensor tests: a clean simulator per test, a sensor with its
// readers the way a face-tracking program opens them, and the check that nothing leaks.
#ifndef KINECT_SIM_TESTS_SIM_FIXTURE_H
#define KINECT_SIM_TESTS_SIM_FIXTURE_H

#include <Kinect.Face.h>
#include <Kinect.h>
#include <KinectSim/Testing.h>
#include <atlbase.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("KINECT_SIM_SCENE");
    KinectSim::reset();
  }
  void TearDown() override { EXPECT_EQ(KinectSim::liveObjects(), 0u) << "an SDK object leaked"; }
};

// The sensor opened, with a colour reader, a body reader and `faces` face readers on tracking id 0.
struct OpenedSensor {
  CComPtr<IKinectSensor> sensor;
  CComPtr<IColorFrameReader> color;
  CComPtr<IBodyFrameReader> body;
  std::array<CComPtr<IFaceFrameReader>, BODY_COUNT> face;

  explicit OpenedSensor(int faces = BODY_COUNT) {
    EXPECT_EQ(GetDefaultKinectSensor(&sensor), S_OK);
    if (!sensor) return;
    EXPECT_EQ(sensor->Open(), S_OK);
    CComPtr<IColorFrameSource> colorSource;
    EXPECT_EQ(sensor->get_ColorFrameSource(&colorSource), S_OK);
    EXPECT_EQ(colorSource->OpenReader(&color), S_OK);
    CComPtr<IBodyFrameSource> bodySource;
    EXPECT_EQ(sensor->get_BodyFrameSource(&bodySource), S_OK);
    EXPECT_EQ(bodySource->OpenReader(&body), S_OK);
    for (int i = 0; i < faces; ++i) {
      CComPtr<IFaceFrameSource> faceSource;
      EXPECT_EQ(CreateFaceFrameSource(sensor, 0, 0x1FFC, &faceSource), S_OK);
      EXPECT_EQ(faceSource->OpenReader(&face[i]), S_OK);
    }
  }

  void follow(int slot, UINT64 trackingId) {
    CComPtr<IFaceFrameSource> source;
    ASSERT_EQ(face[slot]->get_FaceFrameSource(&source), S_OK);
    ASSERT_EQ(source->put_TrackingId(trackingId), S_OK);
  }
};

struct BodySlot {
  bool tracked;
  UINT64 trackingId;
};

// The six slots of the newest body frame; false when there is none new.
inline bool readBodies(IBodyFrameReader* reader, std::array<BodySlot, BODY_COUNT>* slots) {
  CComPtr<IBodyFrame> frame;
  if (FAILED(reader->AcquireLatestFrame(&frame))) return false;
  std::array<CComPtr<IBody>, BODY_COUNT> bodies;
  EXPECT_EQ(frame->GetAndRefreshBodyData(BODY_COUNT, &bodies[0]), S_OK);
  for (int i = 0; i < BODY_COUNT; ++i) {
    BOOLEAN tracked = FALSE;
    EXPECT_EQ(bodies[i]->get_IsTracked(&tracked), S_OK);
    (*slots)[i].tracked = tracked != FALSE;
    EXPECT_EQ(bodies[i]->get_TrackingId(&(*slots)[i].trackingId), S_OK);
  }
  return true;
}

#endif  // KINECT_SIM_TESTS_SIM_FIXTURE_H
