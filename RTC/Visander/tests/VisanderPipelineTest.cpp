// The per-cycle pipeline driven by stepped scenes: trace, face-angle samples, tracking ids handed
// to the face sources, the colour copy, and failures inside a cycle.
#include <rtm/ext/CameraCommonInterfaceSkel.h>

#include <KinectSim/Testing.h>
#include <proc_testing/ProcTesting.h>

#include <algorithm>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "VisanderFixture.h"
#include "VisanderState.h"

namespace {

const char NO_FRAME_CYCLE[] =
    "loop_start\nupdateColorFrame_start\ndrawColorFrame_start\ndrawColorFrame_end\n"
    "updateBodyFrame_retuen\nupdateFaceFrame_start\nupdateFaceFrame_end\nloop_end\n";

// The lines one sample adds after its result lines (or none, for a null result).
std::vector<std::string> sampleTail(bool withResult) {
  std::vector<std::string> lines;
  if (withResult) lines.push_back("check_point1");
  for (int k = 0; k < 6; ++k) lines.push_back("check_point_____" + std::to_string(k));
  lines.push_back("check_point2");
  return lines;
}

// The trace of a cycle with one face in the colour frame: colour, drawing, the result with its
// property lines, then the sample's lines.
std::string oneFaceCycle(const std::vector<std::string>& propertyLines) {
  std::vector<std::string> lines = {
      "loop_start",           "updateColorFrame_start",  "updateColorFrame_end",
      "drawColorFrame_start", "drawColorFrame_end",      "updateFaceFrame_start",
      "result_start",         "quaternion2degree_start", "quaternion2degree_end"};
  lines.insert(lines.end(), propertyLines.begin(), propertyLines.end());
  lines.push_back("result_end");
  for (const std::string& line : sampleTail(true)) lines.push_back(line);
  lines.push_back("updateFaceFrame_end");
  lines.push_back("loop_end");
  return joinLines(lines);
}

std::size_t countLines(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = linesOf(text);
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

UINT64 faceSourceTrackingId(int slot) {
  CComPtr<IFaceFrameSource> source;
  EXPECT_EQ(faceFrameReader[slot]->get_FaceFrameSource(&source), S_OK);
  UINT64 id = 0;
  EXPECT_EQ(source->get_TrackingId(&id), S_OK);
  return id;
}

class PipelineTest : public VisanderTest {
 protected:
  // Creates and activates the component on a scene; the trace starts empty.
  void start(const std::string& scene) {
    loadScene(scene);
    createComponent();
    ASSERT_EQ(harness().activate(), RTC::RTC_OK);
    trace.take();
  }
  // Cycles until the face-angle port has written something (a face source follows its body only
  // after the body step of a cycle has handed it the id); returns the first cycle's samples.
  std::vector<RTC::TimedDoubleSeq> cycleUntilSamples(int maxCycles = 3) {
    for (int i = 0; i < maxCycles; ++i) {
      cycle();
      std::vector<RTC::TimedDoubleSeq> samples = faceAngles();
      if (!samples.empty()) return samples;
    }
    return {};
  }
};

TEST_F(PipelineTest, NoFramesCycle) {
  loadScene(sceneJson(""));
  createComponent();
  ASSERT_EQ(harness().activate(), RTC::RTC_OK);
  trace.take();
  // No step: the sensor has not produced a frame.
  harness().tick(2);
  EXPECT_EQ(trace.take(), std::string(NO_FRAME_CYCLE) + NO_FRAME_CYCLE);
  EXPECT_TRUE(faceAngles().empty());
}

TEST_F(PipelineTest, OneFaceAtBodyTwoFillsItsSlotOnly) {
  start(sceneJson(R"({"index": 2, "trackingId": 1002,
                      "face": {"rotation": [{"t": 0, "pitch": 10, "yaw": 20, "roll": 5}],
                               "properties": {"happy": "yes", "engaged": "maybe",
                                              "wearingGlasses": "unknown", "lookingAway": 7}}})"));
  std::vector<RTC::TimedDoubleSeq> samples = cycleUntilSamples();
  ASSERT_EQ(samples.size(), 1u);
  expectSample(samples[0], {{2, 10.0, 20.0, 5.0}});
  trace.take();

  cycle();
  samples = faceAngles();
  ASSERT_EQ(samples.size(), 1u);
  expectSample(samples[0], {{2, 10.0, 20.0, 5.0}});

  // The result prints its eight properties (the last one, 7, is no detection result and prints an
  // empty line).
  EXPECT_EQ(trace.take(),
            oneFaceCycle({"Happy : Yes", "Engaged : Maybe", "Wearing Glsses : Unknown",
                          "Left Eye Closed : No", "Right Eye Clsed : No", "Mouth Open : No",
                          "Mouse Moved : No", ""}));
  EXPECT_EQ(faceSourceTrackingId(2), 1002u);
}

TEST_F(PipelineTest, TwoFacesGiveTwoSamplesEachExtendingTheLast) {
  start(sceneJson(faceBody(1, 1001, 10.0, -20.0, 0.0) + "," + faceBody(4, 1004, -15.0, 30.0, 8.0)));
  std::vector<RTC::TimedDoubleSeq> samples = cycleUntilSamples();
  ASSERT_EQ(samples.size(), 2u);
  expectSample(samples[0], {{1, 10.0, -20.0, 0.0}});
  expectSample(samples[1], {{1, 10.0, -20.0, 0.0}, {4, -15.0, 30.0, 8.0}});
  // The next cycle starts from zeros again: slot 4 of the last cycle does not reach slot 1's
  // sample.
  cycle();
  samples = faceAngles();
  ASSERT_EQ(samples.size(), 2u);
  expectSample(samples[0], {{1, 10.0, -20.0, 0.0}});
}

TEST_F(PipelineTest, BoxAtLeftEdgeDrawsNoTexts) {
  // Left 0: points, outline and angles as usual, the properties still asked for, but no texts.
  start(sceneJson(R"({"index": 1, "trackingId": 1001,
                      "face": {"box": [0, 20, 40, 60], "rotation": [{"t": 0, "yaw": -30}]}})"));
  ASSERT_FALSE(cycleUntilSamples().empty());
  const std::size_t propertyCalls = KinectSim::callCount("IFaceFrameResult::GetFaceProperties");
  trace.take();
  cycle();
  const std::vector<RTC::TimedDoubleSeq> samples = faceAngles();
  ASSERT_EQ(samples.size(), 1u);
  expectSample(samples[0], {{1, 0.0, -30.0, 0.0}});
  EXPECT_EQ(KinectSim::callCount("IFaceFrameResult::GetFaceProperties"), propertyCalls + 1);
  EXPECT_EQ(trace.take(), oneFaceCycle({}));
  // The outline is drawn in slot 1's blue; below the box, where the texts would go, nothing is.
  const cv::Scalar blue(255, 0, 0);
  EXPECT_EQ(colorFaceImage.at<cv::Vec3b>(20, 20), cv::Vec3b(255, 0, 0));
  cv::Mat blueBelowBox;
  cv::inRange(colorFaceImage(cv::Rect(0, 70, 160, 50)), blue, blue, blueBelowBox);
  EXPECT_EQ(cv::countNonZero(blueBelowBox), 0);
}

TEST_F(PipelineTest, ValidIdWithoutResultGivesZeroSample) {
  // A tracked body whose face is not seen: its face frames carry no result.
  start(sceneJson(R"({"index": 3, "trackingId": 1003})"));
  const std::vector<RTC::TimedDoubleSeq> samples = cycleUntilSamples();
  ASSERT_EQ(samples.size(), 1u);
  expectSample(samples[0], {});
  trace.take();
  cycle();
  ASSERT_EQ(faceAngles().size(), 1u);
  const std::string text = trace.take();
  EXPECT_EQ(countLines(text, "check_point1"), 0u);
  EXPECT_EQ(countLines(text, "result_start"), 0u);
  EXPECT_EQ(countLines(text, "check_point2"), 1u);
}

TEST_F(PipelineTest, BodyLeavingKeepsFaceSourceOnOldIdAndGivesNothing) {
  // Body 1005 is tracked for the first three frames only; body 2005 takes slot 5 from frame 6.
  const std::string scene = sceneJson(
      R"({"index": 5, "trackingId": 1005, "tracked": [[0, 0.1]],
          "face": {"rotation": [{"t": 0, "pitch": 12}]}},
         {"index": 5, "trackingId": 2005, "tracked": [[0.2, null]],
          "face": {"rotation": [{"t": 0, "pitch": -12}]}})");
  start(scene);
  ASSERT_FALSE(cycleUntilSamples().empty());
  while (KinectSim::currentFrame() < 3) {
    cycle();
  }
  faceAngles();
  trace.take();
  // Frames 4 and 5: nobody in slot 5; the face source still follows 1005, whose frames report
  // the id as no longer valid: no sample, no line.
  cycle();
  cycle();
  EXPECT_TRUE(faceAngles().empty());
  EXPECT_EQ(faceSourceTrackingId(5), 1005u);
  EXPECT_EQ(trace.take(),
            joinLines({"loop_start", "updateColorFrame_start", "updateColorFrame_end",
                       "drawColorFrame_start", "drawColorFrame_end", "updateFaceFrame_start",
                       "updateFaceFrame_end", "loop_end", "loop_start", "updateColorFrame_start",
                       "updateColorFrame_end", "drawColorFrame_start", "drawColorFrame_end",
                       "updateFaceFrame_start", "updateFaceFrame_end", "loop_end"}));
  // The new body takes the slot over.
  const std::vector<RTC::TimedDoubleSeq> samples = cycleUntilSamples();
  ASSERT_EQ(samples.size(), 1u);
  expectSample(samples[0], {{5, -12.0, 0.0, 0.0}});
  EXPECT_EQ(faceSourceTrackingId(5), 2005u);
}

TEST_F(PipelineTest, CycleWithoutBodyFrameStillMeasuresFollowedFaces) {
  start(sceneJson(faceBody(0, 1000, 5.0, 5.0, 5.0)));
  ASSERT_FALSE(cycleUntilSamples().empty());
  KinectSim::injectFailure("IBodyFrameReader::AcquireLatestFrame", E_PENDING,
                           KinectSim::currentFrame() + 1, 1);
  trace.take();
  cycle();
  const std::vector<RTC::TimedDoubleSeq> samples = faceAngles();
  ASSERT_EQ(samples.size(), 1u);
  expectSample(samples[0], {{0, 5.0, 5.0, 5.0}});
  EXPECT_EQ(countLines(trace.take(), "updateBodyFrame_retuen"), 1u);
}

TEST_F(PipelineTest, AnyNonNegativeAcquisitionResultIsAFrame) {
  start(sceneJson(faceBody(3, 1003, 8.0, 0.0, 0.0)));
  ASSERT_FALSE(cycleUntilSamples().empty());
  const long long next = KinectSim::currentFrame() + 1;
  for (const char* reader : {"IColorFrameReader", "IBodyFrameReader", "IFaceFrameReader"}) {
    KinectSim::injectFailure(std::string(reader) + "::AcquireLatestFrame", S_FALSE, next);
  }
  trace.take();
  cycle();
  const std::string text = trace.take();
  EXPECT_EQ(countLines(text, "updateColorFrame_end"), 1u);
  EXPECT_EQ(countLines(text, "updateBodyFrame_retuen"), 0u);
  const std::vector<RTC::TimedDoubleSeq> samples = faceAngles();
  ASSERT_EQ(samples.size(), 1u);
  expectSample(samples[0], {{3, 8.0, 0.0, 0.0}});
}

TEST_F(PipelineTest, CycleWithoutColourFrameShowsThePreviousFrame) {
  start(sceneJson(faceBody(2, 1002, 0.0, 25.0, 0.0)));
  ASSERT_FALSE(cycleUntilSamples().empty());
  const std::vector<unsigned char> previous = colorBuffer;
  const std::size_t copies = KinectSim::callCount("IColorFrame::CopyConvertedFrameDataToArray");
  KinectSim::injectFailure("IColorFrameReader::AcquireLatestFrame", E_PENDING,
                           KinectSim::currentFrame() + 1, 1);
  trace.take();
  cycle();
  const std::string text = trace.take();
  EXPECT_EQ(KinectSim::callCount("IColorFrame::CopyConvertedFrameDataToArray"), copies);
  EXPECT_EQ(countLines(text, "updateColorFrame_start"), 1u);
  EXPECT_EQ(countLines(text, "updateColorFrame_end"), 0u);
  EXPECT_TRUE(colorBuffer == previous);
  // This cycle's face is measured and drawn on the old frame.
  ASSERT_EQ(faceAngles().size(), 1u);
  EXPECT_EQ(countLines(text, "result_end"), 1u);
}

TEST_F(PipelineTest, DrawingStepGivesBgrCopyOfTheColourFrame) {
  // A picture whose three channels differ everywhere, so that a swap or shift would show.
  cv::Mat picture(120, 160, CV_8UC3);
  cv::randu(picture, cv::Scalar(0, 0, 0), cv::Scalar(256, 256, 256));
  picture.forEach<cv::Vec3b>([](cv::Vec3b& p, const int*) {
    p[1] = static_cast<unsigned char>(p[0] ^ 0x55);
    p[2] = static_cast<unsigned char>(p[0] ^ 0xAA);
  });
  const proc_testing::TempDir dir("visander-picture");
  const std::string file = dir.file("picture.png");
  ASSERT_TRUE(cv::imwrite(file, picture));
  start("{\"color\": {\"width\": 160, \"height\": 120, \"image\": \"" + file + "\"}}");
  cycle();
  ASSERT_EQ(colorFaceImage.type(), CV_8UC3);
  ASSERT_EQ(colorFaceImage.rows, 120);
  ASSERT_EQ(colorFaceImage.cols, 160);
  ASSERT_TRUE(colorFaceImage.isContinuous());
  ASSERT_EQ(colorBuffer.size(), 160u * 120u * 4u);
  std::size_t mismatches = 0;
  for (std::size_t pixel = 0; pixel < 160u * 120u; ++pixel) {
    for (int c = 0; c < 3; ++c) {
      mismatches += colorFaceImage.data[3 * pixel + c] != colorBuffer[4 * pixel + c];
    }
  }
  EXPECT_EQ(mismatches, 0u);
  // The frame did arrive: the copy is the picture.
  EXPECT_EQ(cv::norm(colorFaceImage, picture, cv::NORM_INF), 0.0);
}

TEST_F(PipelineTest, BodyStepFailureForBodyThreeEndsTheCycle) {
  start(sceneJson(faceBody(0, 1000, 1, 0, 0) + "," + faceBody(1, 1001, 2, 0, 0) + "," +
                  faceBody(2, 1002, 3, 0, 0) + "," + faceBody(3, 1003, 4, 0, 0)));
  // In the first frame the tracking ids of bodies 0 to 2 are read, body 3's is not.
  KinectSim::injectFailure("IBody::get_TrackingId", E_FAIL, 0, 1, 3);
  cycle();
  EXPECT_EQ(harness().state(), rtm_testing::State::Error);
  EXPECT_EQ(faceSourceTrackingId(0), 1000u);
  EXPECT_EQ(faceSourceTrackingId(1), 1001u);
  EXPECT_EQ(faceSourceTrackingId(2), 1002u);
  EXPECT_EQ(faceSourceTrackingId(3), 0u);
  EXPECT_EQ(trace.take(),
            "loop_start\nupdateColorFrame_start\nupdateColorFrame_end\ndrawColorFrame_start\n"
            "drawColorFrame_end\n");
  EXPECT_TRUE(faceAngles().empty());
}

TEST_F(PipelineTest, ParametersChangeNoOutput) {
  const std::string scene = sceneJson(faceBody(1, 1001, 7.0, -7.0, 3.0));
  auto run = [this, &scene](bool setParameters) {
    start(scene);
    if (setParameters) {
      EXPECT_TRUE(harness().setConfig("Output", "jpeg"));
      EXPECT_TRUE(harness().setConfig("Size", "not a size"));
    }
    for (int i = 0; i < 3; ++i) cycle();
    std::string out = trace.take();
    for (const RTC::TimedDoubleSeq& s : faceAngles()) {
      for (CORBA::ULong i = 0; i < s.data.length(); ++i) out += std::to_string(s.data[i]) + " ";
    }
    EXPECT_TRUE(harness().take<Img::TimedCameraImage>("CameraImage").empty());
    EXPECT_TRUE(harness().take<RTC::TimedBooleanSeq>("Faceproperty").empty());
    destroyComponent();
    KinectSim::reset();
    return out;
  };
  const std::string defaults = run(false);
  EXPECT_NE(defaults.find("check_point2"), std::string::npos);
  EXPECT_EQ(run(true), defaults);
}

}  // namespace
