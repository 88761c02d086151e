// Scene texts that cannot be used are refused with a message that names the place of the fault.
#include "SimFixture.h"

namespace {

// Checks how scene texts are read: unusable ones raise SceneError with a message that points to
// the fault, and a refused text leaves the loaded scene in force. The last test follows scene time
// through a loop. Where a scene was accepted, the tests open a sensor, step it and read the body
// slots to see the effect.
class SceneTest : public SimTest {};

TEST_F(SceneTest, FaultsAreNamedByTheirPlace) {
  // Each message is only a fragment that must occur somewhere in the error text, so the wording
  // around it may change. In the overlap case, null means no end: [4, null] and [0, 5] share slot
  // 2 from 4 s to 5 s.
  const struct {
    const char* scene;
    const char* message;
  } cases[] = {
      {"{", "not valid JSON"},
      {"[]", "scene: expected an object"},
      {R"({"colour": {}})", "unknown key \"colour\""},
      {R"({"rate": 0})", "rate: must lie in (0, 1000]"},
      {R"({"rate": "fast"})", "rate: expected a number"},
      {R"({"loop": -1})", "loop:"},
      {R"({"color": {"width": 0}})", "color: width and height"},
      {R"({"color": {"image": "a.png", "video": "b.avi"}})", "give image or video"},
      {R"({"bodies": [{"trackingId": 1}]})", "bodies[0]: missing \"index\""},
      {R"({"bodies": [{"index": 6, "trackingId": 1}]})",
       "bodies[0].index: must lie between 0 and 5"},
      {R"({"bodies": [{"index": 0, "trackingId": 0}]})", "bodies[0].trackingId"},
      {R"({"bodies": [{"index": 0, "trackingId": -5}]})", "bodies[0].trackingId"},
      {R"({"bodies": [{"index": 0, "trackingId": 1, "tracked": [[3, 1]]}]})",
       "bodies[0].tracked[0]: start must come before end"},
      {R"({"bodies": [{"index": 0, "trackingId": 1}, {"index": 1, "trackingId": 1}]})",
       "bodies[1]: tracking id also used"},
      {R"({"bodies": [{"index": 2, "trackingId": 1, "tracked": [[0, 5]]},
                      {"index": 2, "trackingId": 2, "tracked": [[4, null]]}]})",
       "bodies[1]: tracked in slot 2 at the same time"},
      {R"({"bodies": [{"index": 0, "trackingId": 1, "face": {"rotation": [{"t": 1}, {"t": 1}]}}]})",
       "rotation[1].t: keyframe times must increase"},
      {R"({"bodies": [{"index": 0, "trackingId": 1, "face": {"rotation": [{"t": 0, "yaw": 90}]}}]})",
       "rotation[0].yaw: must lie within (excluded) plus or minus 90"},
      {R"({"bodies": [{"index": 0, "trackingId": 1, "face": {"rotation": [{"t": 0, "pitch": 181}]}}]})",
       "rotation[0].pitch"},
      {R"({"bodies": [{"index": 0, "trackingId": 1, "face": {"points": [[1, 2]]}}]})",
       "face.points: expected five"},
      {R"({"bodies": [{"index": 0, "trackingId": 1, "face": {"properties": {"happy": "very"}}}]})",
       "properties.happy"},
      {R"({"failures": [{"operation": "IKinectSensor::Opne", "result": "E_FAIL"}]})",
       "failures[0].operation: unknown sensor operation"},
      {R"({"failures": [{"operation": "IKinectSensor::Open", "result": "E_WHATEVER"}]})",
       "failures[0].result"},
      {R"({"failures": [{"operation": "IKinectSensor::Open", "result": "0x1234567890"}]})",
       "failures[0].result"},
      {R"({"failures": [{"operation": "IKinectSensor::Open"}]})", "missing \"result\""},
  };
  for (const auto& c : cases) {
    // The try block is inside the loop so that every case is run; an accepted scene is recorded as
    // a failure and the next one still gets its turn.
    try {
      KinectSim::loadScene(c.scene);
      ADD_FAILURE() << "accepted: " << c.scene;
    } catch (const KinectSim::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.scene << "\n gave: " << e.what();
    }
  }
}

TEST_F(SceneTest, RefusedSceneKeepsTheCurrentOne) {
  KinectSim::loadScene(R"({"bodies": [{"index": 5, "trackingId": 77}]})");
  // The sensor is opened only after this refusal, so finding id 77 in slot 5 shows that the
  // earlier scene is still used for new sensors.
  EXPECT_THROW(KinectSim::loadScene(R"({"rate": -1})"), KinectSim::SceneError);
  OpenedSensor kinect(0);
  KinectSim::step();
  std::array<BodySlot, BODY_COUNT> slots;
  ASSERT_TRUE(readBodies(kinect.body, &slots));
  EXPECT_EQ(slots[5].trackingId, 77u);
}

TEST_F(SceneTest, LoopStartsTheSceneOver) {
  // One frame a second, looping every 2 s: the body tracked in [1, 2) shows in frames 1, 3, 5.
  KinectSim::loadScene(
      R"({"rate": 1, "loop": 2, "bodies": [{"index": 0, "trackingId": 1, "tracked": [[1, 2]]}]})");
  OpenedSensor kinect(0);
  for (int frame = 0; frame < 6; ++frame) {
    KinectSim::step();
    std::array<BodySlot, BODY_COUNT> slots;
    ASSERT_TRUE(readBodies(kinect.body, &slots));
    // Scene time is the frame number modulo 2 s. Frame 3 falls on 1 s, inside the range, while
    // frame 2 falls back to 0 s; the end of the range is excluded.
    EXPECT_EQ(slots[0].tracked, frame % 2 == 1) << "frame " << frame;
  }
}

}  // namespace
