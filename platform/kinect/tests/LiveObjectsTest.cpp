// Live-object counts: every SDK object lives exactly as long as someone holds it.
#include "SimFixture.h"

namespace {

using KinectSim::liveObjects;

// Checks, through the number of live simulated objects of each kind, who keeps whom alive and when
// objects vanish. The tests open a sensor, drop holders in a chosen order and compare the counts
// after each stage. They also show that lookups share one sensor while it lives, and that loading
// a scene separates old sensors from the new one.
class LiveObjectsTest : public SimTest {};

TEST_F(LiveObjectsTest, CountsFollowTheHolders) {
  KinectSim::loadScene(R"({"bodies": [{"index": 1, "trackingId": 4, "face": {}}]})");
  {
    OpenedSensor kinect;
    // The sources of the set-up are gone; each reader keeps what it reads from.
    EXPECT_EQ(liveObjects("IKinectSensor"), 1u);
    EXPECT_EQ(liveObjects("IColorFrameSource"), 1u);
    EXPECT_EQ(liveObjects("IColorFrameReader"), 1u);
    EXPECT_EQ(liveObjects("IBodyFrameSource"), 1u);
    EXPECT_EQ(liveObjects("IBodyFrameReader"), 1u);
    EXPECT_EQ(liveObjects("IFaceFrameSource"), 6u);
    EXPECT_EQ(liveObjects("IFaceFrameReader"), 6u);
    // One sensor, a source and a reader each for colour and body, and six of both for faces: 1 + 2
    // + 2 + 12 = 17.
    EXPECT_EQ(liveObjects(), 17u);

    kinect.follow(1, 4);
    KinectSim::step();
    {
      CComPtr<IFaceFrame> frame;
      CComPtr<IFaceFrameResult> result;
      ASSERT_EQ(kinect.face[1]->AcquireLatestFrame(&frame), S_OK);
      ASSERT_EQ(frame->get_FaceFrameResult(&result), S_OK);
      EXPECT_EQ(liveObjects("IFaceFrame"), 1u);
      EXPECT_EQ(liveObjects("IFaceFrameResult"), 1u);
      // Dropped before the result on purpose, to show that the result does not depend on its
      // frame.
      frame.Release();
      EXPECT_EQ(liveObjects("IFaceFrameResult"), 1u) << "the result outlives its frame while held";
    }
    EXPECT_EQ(liveObjects("IFaceFrameResult"), 0u);

    // The sensor goes first, so that only the readers can be keeping it alive; once they are
    // released too, nothing may remain.
    kinect.sensor.Release();
    EXPECT_EQ(liveObjects("IKinectSensor"), 1u) << "its readers still hold the sensor";
    kinect.color.Release();
    kinect.body.Release();
    for (auto& reader : kinect.face) reader.Release();
    EXPECT_EQ(liveObjects(), 0u);
  }
}

TEST_F(LiveObjectsTest, DefaultSensorIsOneObjectWhileItLives) {
  KinectSim::loadScene("{}");
  CComPtr<IKinectSensor> first, second;
  ASSERT_EQ(GetDefaultKinectSensor(&first), S_OK);
  ASSERT_EQ(GetDefaultKinectSensor(&second), S_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(liveObjects("IKinectSensor"), 1u);
  first.Release();
  second.Release();
  EXPECT_EQ(liveObjects("IKinectSensor"), 0u);
  ASSERT_EQ(GetDefaultKinectSensor(&first), S_OK);
  EXPECT_EQ(liveObjects("IKinectSensor"), 1u);
}

TEST_F(LiveObjectsTest, NewSceneGivesANewSensorAndSilencesTheOldOne) {
  KinectSim::loadScene("{}");
  OpenedSensor old(0);
  KinectSim::loadScene("{}");
  OpenedSensor current(0);
  // Both sensors are still held, so their addresses cannot coincide by reuse.
  EXPECT_NE(old.sensor, current.sensor);
  EXPECT_EQ(liveObjects("IKinectSensor"), 2u);
  KinectSim::step();
  CComPtr<IColorFrame> frame;
  // The step reaches only the sensor of the current scene. The refused call leaves the holder
  // empty, so it can be passed again below.
  EXPECT_EQ(old.color->AcquireLatestFrame(&frame), E_PENDING);
  EXPECT_EQ(current.color->AcquireLatestFrame(&frame), S_OK);
}

}  // namespace
