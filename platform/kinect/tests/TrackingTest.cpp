// Bodies and faces: a face source follows the body whose tracking id it was given, and its
// frames say so no longer once that body is gone.
#include <cmath>

#include "SimFixture.h"

namespace {

using KinectSim::step;

// Plays small JSON scenes through the simulated sensor, one step at a time, and checks what the
// body and face readers then deliver. A typical test loads its scene, opens the sensor through
// OpenedSensor, points a face reader at a body with follow, advances with step and reads through
// readBodies or readFace. The base class resets the simulator before each test and counts live SDK
// objects after it, so frames, results and readers are held in scoped pointers that let go before
// that count.
class TrackingTest : public SimTest {};

// Tells three outcomes apart: no new frame, a frame whose tracking id is not valid, and a valid
// frame. A valid frame can still have a null result, when the body is there but its face is not
// seen.
struct FaceReading {
  bool frame = false;  // a new face frame came
  bool valid = false;
  CComPtr<IFaceFrameResult> result;
};

// Makes one attempt and does not wait: a failed acquire returns the defaults. Fetching the result
// must succeed even when the result is null. The frame is released on return, while the result
// lives on in the reading.
FaceReading readFace(IFaceFrameReader* reader) {
  FaceReading reading;
  CComPtr<IFaceFrame> frame;
  if (FAILED(reader->AcquireLatestFrame(&frame))) return reading;
  reading.frame = true;
  BOOLEAN valid = FALSE;
  EXPECT_EQ(frame->get_IsTrackingIdValid(&valid), S_OK);
  reading.valid = valid != FALSE;
  EXPECT_EQ(frame->get_FaceFrameResult(&reading.result), S_OK);
  return reading;
}

// At one frame a second: body 7 in slot 2 from 1 s to 3 s, then body 8 in the same slot; body 9
// in slot 4 all the time, whose face is never seen.
const char* const TWO_VISITORS = R"({"rate": 1, "bodies": [
  {"index": 2, "trackingId": 7, "tracked": [[1, 3]], "face": {"box": [100, 50, 200, 150]}},
  {"index": 2, "trackingId": 8, "tracked": [[3, null]], "face": {}},
  {"index": 4, "trackingId": 9}]})";

TEST_F(TrackingTest, BodySlotsFollowTheTrackedRanges) {
  KinectSim::loadScene(TWO_VISITORS);
  OpenedSensor kinect(0);
  // At rate 1, frame n lies at n seconds. The range [1, 3] includes its start and excludes its
  // end, so body 7 has frames 1 and 2, and body 8 has the slot from frame 3.
  const UINT64 expectedSlot2[] = {0, 7, 7, 8};
  for (long long frame = 0; frame < 4; ++frame) {
    step();
    std::array<BodySlot, BODY_COUNT> slots;
    ASSERT_TRUE(readBodies(kinect.body, &slots));
    for (int i = 0; i < BODY_COUNT; ++i) {
      // An id of 0 stands for an empty slot, so the same value also gives the expected tracked
      // flag.
      const UINT64 expected = i == 2 ? expectedSlot2[frame] : i == 4 ? 9 : 0;
      EXPECT_EQ(slots[i].tracked, expected != 0) << "frame " << frame << " slot " << i;
      EXPECT_EQ(slots[i].trackingId, expected) << "frame " << frame << " slot " << i;
    }
  }
}

// Keeps one array of bodies over two frames, as a program does that passes its old pointers back
// for refreshing.
TEST_F(TrackingTest, HeldBodiesAreRefreshedInPlace) {
  KinectSim::loadScene(TWO_VISITORS);
  OpenedSensor kinect(0);
  std::array<CComPtr<IBody>, BODY_COUNT> bodies;
  for (int frame = 0; frame < 2; ++frame) {
    step();
    CComPtr<IBodyFrame> bodyFrame;
    ASSERT_EQ(kinect.body->AcquireLatestFrame(&bodyFrame), S_OK);
    IBody* before = bodies[2];
    // Passes the address of the raw pointer because operator& of CComPtr asserts that the pointer
    // is empty, and in the second pass it is not.
    ASSERT_EQ(bodyFrame->GetAndRefreshBodyData(BODY_COUNT, &bodies[0].p), S_OK);
    if (frame == 1) {
      EXPECT_EQ(bodies[2], before);
    }
  }
  // Two refreshes of six slots leave six objects, not twelve.
  EXPECT_EQ(KinectSim::liveObjects("IBody"), 6u);
  UINT64 id = 0;
  EXPECT_EQ(bodies[2]->get_TrackingId(&id), S_OK);
  // The second frame lies at 1 s, where slot 2 turns from empty to body 7, so the reused object
  // must carry new data.
  EXPECT_EQ(id, 7u);
}

TEST_F(TrackingTest, FaceSourceFollowsItsTrackingIdUntilTheBodyIsGone) {
  KinectSim::loadScene(TWO_VISITORS);
  OpenedSensor kinect(1);
  step();  // frame 0, t = 0: body 7 not yet there
  EXPECT_FALSE(readFace(kinect.face[0]).frame) << "tracking id 0 follows nobody";
  kinect.follow(0, 7);
  // No step lies between follow and this read: the frame at t = 0 is still unread and is now
  // judged for id 7, which appears only at 1 s.
  FaceReading early = readFace(kinect.face[0]);
  EXPECT_TRUE(early.frame) << "the frame that came before the id was set is analysed for it";
  EXPECT_FALSE(early.valid);

  step();  // t = 1
  FaceReading seen = readFace(kinect.face[0]);
  EXPECT_TRUE(seen.frame && seen.valid);
  ASSERT_TRUE(seen.result);
  RectI box{};
  EXPECT_EQ(seen.result->get_FaceBoundingBoxInColorSpace(&box), S_OK);
  EXPECT_EQ(box.Left, 100);
  // The scene gives the box as left, top, right, bottom, so 150 is its fourth number.
  EXPECT_EQ(box.Bottom, 150);
  EXPECT_FALSE(readFace(kinect.face[0]).frame) << "one face frame per sensor frame";

  step();  // t = 2
  step();  // t = 3: body 8 took slot 2 over
  FaceReading gone = readFace(kinect.face[0]);
  EXPECT_TRUE(gone.frame);
  EXPECT_FALSE(gone.valid) << "the old id stays invalid although its slot is tracked again";
  EXPECT_FALSE(gone.result);

  kinect.follow(0, 8);
  // This is t = 4, and body 8 has an open-ended range. Its empty face entry is enough to give a
  // result.
  step();
  FaceReading next = readFace(kinect.face[0]);
  EXPECT_TRUE(next.valid);
  EXPECT_TRUE(next.result);
}

// Validity depends on the body being tracked, not on its face: body 9 has no face entry in the
// scene.
TEST_F(TrackingTest, BodyWithoutVisibleFaceGivesValidFramesWithoutResult) {
  KinectSim::loadScene(TWO_VISITORS);
  OpenedSensor kinect(1);
  kinect.follow(0, 9);
  step();
  FaceReading reading = readFace(kinect.face[0]);
  EXPECT_TRUE(reading.frame && reading.valid);
  EXPECT_FALSE(reading.result);
}

TEST_F(TrackingTest, FaceReaderHandsBackTheSourceItWasOpenedOn) {
  KinectSim::loadScene(TWO_VISITORS);
  CComPtr<IKinectSensor> sensor;
  ASSERT_EQ(GetDefaultKinectSensor(&sensor), S_OK);
  CComPtr<IFaceFrameSource> source, again;
  CComPtr<IFaceFrameReader> reader;
  ASSERT_EQ(CreateFaceFrameSource(sensor, 42, 0x1FFC, &source), S_OK);
  ASSERT_EQ(source->OpenReader(&reader), S_OK);
  ASSERT_EQ(reader->get_FaceFrameSource(&again), S_OK);
  // Compares interface pointers, so an equal copy of the source would not pass.
  EXPECT_EQ(again, source);
  UINT64 id = 0;
  EXPECT_EQ(again->get_TrackingId(&id), S_OK);
  EXPECT_EQ(id, 42u);
  // The features asked for stay with the source.
  EXPECT_EQ(KinectSim::faceFrameFeatures(source), 0x1FFCu);
  CComPtr<IFaceFrameSource> boxOnly;
  ASSERT_EQ(CreateFaceFrameSource(sensor, 0, FaceFrameFeatures_BoundingBoxInColorSpace, &boxOnly),
            S_OK);
  EXPECT_EQ(KinectSim::faceFrameFeatures(boxOnly), 0x4u);
  EXPECT_THROW(KinectSim::faceFrameFeatures(nullptr), std::invalid_argument);
}

TEST_F(TrackingTest, FaceResultReportsTheSceneFace) {
  KinectSim::loadScene(R"({"bodies": [{"index": 0, "trackingId": 3, "face": {
      "box": [10, 20, 110, 120],
      "points": [[1.5, 2], [3, 4], [5, 6], [7, 8], [9, 10.25]],
      "properties": {"happy": "yes", "engaged": "maybe", "wearingGlasses": "unknown", "lookingAway": 7}}}]})");
  OpenedSensor kinect(1);
  kinect.follow(0, 3);
  step();
  FaceReading reading = readFace(kinect.face[0]);
  ASSERT_TRUE(reading.result);
  PointF points[FacePointType_Count];
  ASSERT_EQ(reading.result->GetFacePointsInColorSpace(FacePointType_Count, points), S_OK);
  EXPECT_FLOAT_EQ(points[0].X, 1.5f);
  EXPECT_FLOAT_EQ(points[4].Y, 10.25f);
  DetectionResult properties[FaceProperty_Count];
  ASSERT_EQ(reading.result->GetFaceProperties(FaceProperty_Count, properties), S_OK);
  // Happy is yes (3), engaged is maybe (2) and glasses are unknown (0). The four properties the
  // scene leaves out read 1, and the plain number 7 for lookingAway comes through unchanged.
  const int expected[FaceProperty_Count] = {3, 2, 0, 1, 1, 1, 1, 7};
  for (int i = 0; i < FaceProperty_Count; ++i) EXPECT_EQ(properties[i], expected[i]) << i;
  EXPECT_EQ(reading.result->GetFaceProperties(FaceProperty_Count - 1, properties), E_INVALIDARG);
  Vector4 q{};
  ASSERT_EQ(reading.result->get_FaceRotationQuaternion(&q), S_OK);
  EXPECT_FLOAT_EQ(q.w, 1.0f) << "no rotation keyframes: facing the sensor";
}

TEST_F(TrackingTest, DefaultFaceSitsInTheMiddleWithItsPointsInsideTheBox) {
  KinectSim::loadScene(R"({"bodies": [{"index": 0, "trackingId": 3, "face": {}}]})");
  OpenedSensor kinect(1);
  kinect.follow(0, 3);
  step();
  FaceReading reading = readFace(kinect.face[0]);
  ASSERT_TRUE(reading.result);
  RectI box{};
  PointF points[FacePointType_Count];
  ASSERT_EQ(reading.result->get_FaceBoundingBoxInColorSpace(&box), S_OK);
  ASSERT_EQ(reading.result->GetFacePointsInColorSpace(FacePointType_Count, points), S_OK);
  // Left and right add up to twice the centre, so 1920 puts it at x = 960; 1080 likewise puts it
  // at y = 540.
  EXPECT_EQ(box.Left + box.Right, 1920);
  EXPECT_EQ(box.Top + box.Bottom, 1080);
  for (const PointF& p : points) {
    EXPECT_TRUE(p.X > box.Left && p.X < box.Right && p.Y > box.Top && p.Y < box.Bottom);
  }
}

}  // namespace
