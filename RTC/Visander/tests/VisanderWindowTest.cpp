// What a person sees: a screenshot of "ColorFaceImage" with one tracked face shows the box outline
// and the five point discs in the colour of the face's slot.
#include <KinectSim/Testing.h>
#include <proc_testing/ProcTesting.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "VisanderFixture.h"

namespace {

// Slot 2 draws in green; the picture behind it is plain grey.
const cv::Vec3b GREEN(0, 255, 0);  // B, G, R
const cv::Vec3b GREY(90, 90, 90);
// Box [left, top, right, bottom] and the five face points of the scene, in image pixels.
const int LEFT = 100, TOP = 60, RIGHT = 180, BOTTOM = 140;
const float POINTS[5][2] = {
    {120.2f, 80.0f}, {160.0f, 80.0f}, {140.0f, 100.5f}, {125.0f, 120.0f}, {155.0f, 120.0f}};

bool onPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

cv::Mat screenshot(const std::string& windowId, const std::string& file) {
  const std::string command = "import -window " + windowId + " " + file + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return cv::Mat();
  return cv::imread(file, cv::IMREAD_COLOR);
}

// Where image pixel (0, 0) lies in the shot: the one place whose 80 x 80 square outline is
// entirely green at the box's position.
bool findImageOrigin(const cv::Mat& shot, cv::Point* origin) {
  const int w = RIGHT - LEFT, h = BOTTOM - TOP;
  for (int y = 0; y + h <= shot.rows; ++y) {
    for (int x = 0; x + w <= shot.cols; ++x) {
      bool outline = true;
      for (int i = 0; i < w && outline; ++i) {
        outline =
            shot.at<cv::Vec3b>(y, x + i) == GREEN && shot.at<cv::Vec3b>(y + h - 1, x + i) == GREEN;
      }
      for (int j = 0; j < h && outline; ++j) {
        outline =
            shot.at<cv::Vec3b>(y + j, x) == GREEN && shot.at<cv::Vec3b>(y + j, x + w - 1) == GREEN;
      }
      if (outline) {
        *origin = cv::Point(x - LEFT, y - TOP);
        return true;
      }
    }
  }
  return false;
}

TEST_F(VisanderTest, ScreenshotShowsBoxAndDiscsInTheSlotColour) {
  if (!onPath("import") || !onPath("xwininfo")) {
    GTEST_SKIP() << "import (imagemagick) or xwininfo (x11-utils) missing";
  }
  const proc_testing::TempDir dir("visander-shot");
  const std::string picture = dir.file("grey.png");
  ASSERT_TRUE(
      cv::imwrite(picture, cv::Mat(240, 320, CV_8UC3, cv::Scalar(GREY[0], GREY[1], GREY[2]))));

  std::string points;
  for (const auto& p : POINTS) {
    points += (points.empty() ? "" : ", ") + std::string("[") + std::to_string(p[0]) + ", " +
              std::to_string(p[1]) + "]";
  }
  loadScene("{\"color\": {\"width\": 320, \"height\": 240, \"image\": \"" + picture +
            "\"}, \"bodies\": [{\"index\": 2, \"trackingId\": 1002, \"face\": {\"box\": [" +
            std::to_string(LEFT) + ", " + std::to_string(TOP) + ", " + std::to_string(RIGHT) +
            ", " + std::to_string(BOTTOM) + "], \"points\": [" + points + "]}}]}");
  createComponent();
  ASSERT_EQ(harness().activate(), RTC::RTC_OK);

  // The window shows what the last cycle drew once the toolkit has painted it.
  const std::string id = xWindowId("ColorFaceImage");
  ASSERT_FALSE(id.empty());
  cv::Mat shot;
  cv::Point origin;
  bool found = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!found && std::chrono::steady_clock::now() < deadline) {
    cycle();
    shot = screenshot(id, dir.file("shot.png"));
    found = !shot.empty() && findImageOrigin(shot, &origin);
  }
  ASSERT_TRUE(found) << "no green box outline in the window";

  auto at = [&shot, &origin](int x, int y) {
    return shot.at<cv::Vec3b>(origin.y + y, origin.x + x);
  };
  // Discs centred on the points rounded up: 120.2 -> 121, 100.5 -> 101; filled, radius 5.
  for (const auto& p : POINTS) {
    const int cx = static_cast<int>(std::ceil(p[0])), cy = static_cast<int>(std::ceil(p[1]));
    EXPECT_EQ(at(cx, cy), GREEN) << cx << "," << cy;
    EXPECT_EQ(at(cx + 3, cy), GREEN) << cx << "," << cy;
    EXPECT_EQ(at(cx, cy - 3), GREEN) << cx << "," << cy;
    EXPECT_EQ(at(cx + 8, cy), GREY) << cx << "," << cy;
  }
  // Inside the outline, away from the discs, and just outside it: the picture.
  EXPECT_EQ(at(LEFT + 1, TOP + 1), GREY);
  EXPECT_EQ(at(LEFT + 40, TOP + 8), GREY);
  EXPECT_EQ(at(LEFT - 1, TOP + 40), GREY);
  EXPECT_EQ(at(RIGHT, TOP + 40), GREY);
  EXPECT_EQ(at(LEFT + 40, BOTTOM), GREY);
}

}  // namespace
