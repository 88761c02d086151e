// What the windows are given: the annotated copy against a reference drawn here from the drawing
// rules alone (discs, outlines, texts, their colours and places), pixel for pixel; and when each
// window is made, shown, serviced and removed, with which image.
#include <KinectSim/Testing.h>

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <sstream>

#include "HighguiLog.h"
#include "VisanderFixture.h"
#include "VisanderState.h"

namespace {

const int WIDTH = 640, HEIGHT = 480;  // [px]

struct SceneFace {
  int slot;
  int box[4];          // left, top, right, bottom [px]
  float points[5][2];  // x, y [px]
  int properties[8];   // detection results; 9 is none of them
  double rotation[3];  // pitch, yaw, roll [deg]
};

// One face in every slot. Texts run over other faces' texts and outlines; slot 3's box crosses
// the right edge, slot 5's starts left of the image, slot 4's ends at Bottom 0 (no texts); points
// lie between pixels and over the edges.
const SceneFace FACES[] = {
    {0,
     {20, 20, 120, 100},
     {{40.2f, 45.0f}, {100.0f, 45.0f}, {70.5f, 60.0f}, {50.0f, 80.9f}, {90.0f, 80.0f}},
     {3, 2, 1, 0, 1, 1, 9, 3},
     {10, -20, 5}},
    {1,
     {330, 20, 430, 100},
     {{350.0f, 40.0f}, {410.0f, 40.0f}, {380.0f, 60.0f}, {355.0f, 80.0f}, {405.0f, 80.0f}},
     {0, 1, 2, 3, 0, 1, 2, 3},
     {0, 30, -8}},
    {2,
     {200, 150, 280, 230},
     {{215.0f, 170.0f}, {265.0f, 170.0f}, {240.0f, 190.0f}, {220.0f, 210.0f}, {260.0f, 210.0f}},
     {1, 1, 1, 1, 1, 1, 1, 1},
     {-15, 0, 0}},
    {3,
     {560, 300, 680, 360},
     {{580.0f, 315.0f}, {620.0f, 315.0f}, {600.0f, 330.0f}, {585.0f, 345.0f}, {639.5f, 345.0f}},
     {2, 2, 2, 2, 2, 2, 2, 2},
     {25, 10, 15}},
    {4,
     {400, -40, 470, 0},
     {{410.0f, -2.5f}, {460.0f, -2.0f}, {435.0f, -0.5f}, {415.0f, -1.0f}, {455.0f, -1.0f}},
     {3, 3, 3, 3, 3, 3, 3, 3},
     {5, 5, 5}},
    {5,
     {-30, 380, 50, 440},
     {{-3.7f, 400.0f}, {30.0f, 400.0f}, {10.0f, 420.0f}, {-5.0f, 430.0f}, {40.0f, 430.0f}},
     {0, 0, 0, 0, 0, 0, 0, 0},
     {-30, -15, 20}},
};

// Blue, green, red (and an unused fourth) of each slot.
const cv::Scalar SLOT_COLOURS[6] = {{0, 0, 0, 0},   {255, 0, 0, 0},   {0, 255, 0, 0},
                                    {0, 0, 255, 0}, {255, 255, 0, 0}, {255, 0, 255, 0}};
const char* const LABELS[8] = {"Happy",           "Engaged",    "Wearing Glsses", "Left Eye Closed",
                               "Right Eye Clsed", "Mouth Open", "Mouse Moved",    "Looking Away"};
const char* const RESULT_TEXTS[4] = {" : Unknown", " : No", " : Maybe", " : Yes"};

std::string sceneBodies() {
  const char* const keys[8] = {"happy",          "engaged",   "wearingGlasses", "leftEyeClosed",
                               "rightEyeClosed", "mouthOpen", "mouthMoved",     "lookingAway"};
  std::ostringstream s;
  for (const SceneFace& f : FACES) {
    s << (f.slot > 0 ? "," : "") << "{\"index\": " << f.slot << ", \"trackingId\": " << 500 + f.slot
      << ", \"face\": {\"box\": [" << f.box[0] << ", " << f.box[1] << ", " << f.box[2] << ", "
      << f.box[3] << "], \"points\": [";
    for (int i = 0; i < 5; ++i) {
      s << (i > 0 ? ", " : "") << "[" << f.points[i][0] << ", " << f.points[i][1] << "]";
    }
    s << "], \"properties\": {";
    for (int i = 0; i < 8; ++i) {
      s << (i > 0 ? ", " : "") << "\"" << keys[i] << "\": " << f.properties[i];
    }
    s << "}, \"rotation\": [{\"t\": 0, \"pitch\": " << f.rotation[0]
      << ", \"yaw\": " << f.rotation[1] << ", \"roll\": " << f.rotation[2] << "}]}}";
  }
  return s.str();
}

// The faces drawn in slot order onto the frame; the rotation text carries the angles of the
// cycle's last sample.
cv::Mat referenceDrawing(const cv::Mat& frame, const RTC::TimedDoubleSeq& angles) {
  cv::Mat image = frame.clone();
  for (const SceneFace& f : FACES) {
    const cv::Scalar& colour = SLOT_COLOURS[f.slot];
    for (const auto& p : f.points) {
      const cv::Point centre(static_cast<int>(std::ceil(p[0])), static_cast<int>(std::ceil(p[1])));
      cv::circle(image, centre, 5, colour, cv::FILLED, cv::LINE_AA, 0);
    }
    const int left = f.box[0], top = f.box[1], right = f.box[2], bottom = f.box[3];
    cv::rectangle(image, cv::Rect(left, top, right - left, bottom - top), colour, 1, cv::LINE_8, 0);
    if (left == 0 || bottom == 0) continue;
    auto text = [&](const std::string& line, int below) {
      cv::putText(image, line, cv::Point(left, bottom + below), cv::FONT_HERSHEY_SIMPLEX, 0.5,
                  colour, 2, cv::LINE_AA, false);
    };
    const int k = 3 * f.slot;
    text("Pitch, Yaw, Roll : " + std::to_string(angles.data[k]) + "," +
             std::to_string(angles.data[k + 1]) + "," + std::to_string(angles.data[k + 2]),
         30);
    for (int i = 0; i < 8; ++i) {
      const int r = f.properties[i];
      if (r >= 0 && r <= 3) text(std::string(LABELS[i]) + RESULT_TEXTS[r], 60 + 30 * i);
    }
  }
  return image;
}

std::size_t differingPixels(const cv::Mat& a, const cv::Mat& b, cv::Point* first) {
  std::size_t count = 0;
  for (int y = 0; y < a.rows; ++y) {
    for (int x = 0; x < a.cols; ++x) {
      if (a.at<cv::Vec3b>(y, x) != b.at<cv::Vec3b>(y, x) && count++ == 0) *first = {x, y};
    }
  }
  return count;
}

TEST_F(VisanderTest, AnnotatedCopyMatchesAReferenceDrawnFromTheRules) {
  loadScene(sceneJson(sceneBodies(), WIDTH, HEIGHT));
  createComponent();
  ASSERT_EQ(harness().activate(), RTC::RTC_OK);
  std::vector<RTC::TimedDoubleSeq> samples;
  for (int i = 0; i < 3 && samples.size() < 6; ++i) {
    cycle();
    samples = faceAngles();
  }
  ASSERT_EQ(samples.size(), 6u);

  cv::Mat frame;
  cv::cvtColor(cv::Mat(HEIGHT, WIDTH, CV_8UC4, colorBuffer.data()), frame, cv::COLOR_BGRA2BGR);
  const cv::Mat expected = referenceDrawing(frame, samples.back());
  ASSERT_EQ(colorFaceImage.type(), CV_8UC3);
  ASSERT_EQ(colorFaceImage.size(), expected.size());
  cv::Point first;
  EXPECT_GT(differingPixels(expected, frame, &first), 10000u) << "the reference draws the faces";
  EXPECT_EQ(differingPixels(colorFaceImage, expected, &first), 0u)
      << "first differing pixel at " << first;
}

TEST_F(VisanderTest, WindowsAreMadeShownOncePerCycleAndRemoved) {
  HighguiLog log;
  // A first activation leaves a 64 x 48 frame in the buffer; the second one grows the buffer.
  loadScene(sceneJson("", 64, 48));
  createComponent();
  ASSERT_EQ(harness().activate(), RTC::RTC_OK);
  cycle();
  ASSERT_EQ(harness().deactivate(), RTC::RTC_OK);
  const std::size_t oldSize = colorBuffer.size();

  loadScene(sceneJson("", 160, 120));
  trace.take();
  log.clear();
  ASSERT_EQ(harness().activate(), RTC::RTC_OK);
  harness().tick();  // before the first frame
  cycle();
  ASSERT_EQ(harness().deactivate(), RTC::RTC_OK);
  EXPECT_EQ(
      log.interleave(trace.take()),
      joinLines(
          {"onActivated_start", "KinectSensor Open", "onActivated_ColorImage_set",
           "onActivated_BodyFace_set", "[namedWindow Color Image 1]",
           "[namedWindow ColorFaceImage 1]",
           // no frame yet
           "loop_start", "updateColorFrame_start", "drawColorFrame_start", "[imshow Color Image]",
           "[waitKey 1]", "drawColorFrame_end", "updateBodyFrame_retuen", "updateFaceFrame_start",
           "[imshow ColorFaceImage]", "[waitKey 1]", "updateFaceFrame_end", "loop_end",
           // the first frame, nobody in view
           "loop_start", "updateColorFrame_start", "updateColorFrame_end", "drawColorFrame_start",
           "[imshow Color Image]", "[waitKey 1]", "drawColorFrame_end", "updateFaceFrame_start",
           "[imshow ColorFaceImage]", "[waitKey 1]", "updateFaceFrame_end", "loop_end",
           "onDeactivated_start", "[destroyAllWindows]", "onDeactivated_end"}));

  const std::vector<ShownImage>& shown = log.shown();
  ASSERT_EQ(shown.size(), 4u);
  const cv::Mat buffer(120, 160, CV_8UC4, colorBuffer.data());
  for (int i : {0, 2}) {
    // "Color Image" shows the buffer itself, four channels.
    EXPECT_EQ(shown[i].data, colorBuffer.data());
    ASSERT_EQ(shown[i].copy.type(), CV_8UC4);
    ASSERT_EQ(shown[i].copy.size(), cv::Size(160, 120));
  }
  // Before the first frame the bytes the buffer grew by are black.
  const cv::Mat grown =
      shown[0].copy.reshape(1, 1).colRange(static_cast<int>(oldSize), 160 * 120 * 4);
  EXPECT_EQ(cv::countNonZero(grown), 0);
  EXPECT_EQ(cv::norm(shown[2].copy, buffer, cv::NORM_INF), 0.0);
  // "ColorFaceImage" shows the three-channel copy of what "Color Image" showed.
  for (int i : {1, 3}) {
    cv::Mat bgr;
    cv::cvtColor(shown[i - 1].copy, bgr, cv::COLOR_BGRA2BGR);
    ASSERT_EQ(shown[i].copy.type(), CV_8UC3);
    EXPECT_EQ(cv::norm(shown[i].copy, bgr, cv::NORM_INF), 0.0) << i;
  }
  EXPECT_EQ(shown[3].data, colorFaceImage.data);
}

}  // namespace
