/*
 * Prepares a background once and copies it into the caller's buffer for each rendered frame.
 * Stills are scaled or drawn in the constructor; videos are decoded on demand, and the decoding
 * position carries over between render calls. Rising frame numbers are therefore cheap, while an
 * earlier one reopens the file. An unreadable file throws at construction, but a later decoding
 * failure freezes the picture.
 */
#include "Picture.h"

#include <KinectSim/Testing.h>

#include <cstring>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace KinectSim {
namespace {

// BGRA at the scene's size from any picture OpenCV decodes.
cv::Mat toFrame(const cv::Mat& picture, int width, int height) {
  cv::Mat bgra;
  switch (picture.channels()) {
    case 1:
      cv::cvtColor(picture, bgra, cv::COLOR_GRAY2BGRA);
      break;
    case 3:
      cv::cvtColor(picture, bgra, cv::COLOR_BGR2BGRA);
      break;
    default:
      bgra = picture;
  }
  if (bgra.cols != width || bgra.rows != height) {
    cv::Mat scaled;
    cv::resize(bgra, scaled, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    return scaled;
  }
  // The default case only shares the pixels of picture, so a deep copy is needed; it also has no
  // row gaps, which the memcpy in render relies on.
  return bgra.clone();
}

// A vertical grey gradient without pure colours, so drawings on it stand out.
cv::Mat gradient(int width, int height) {
  cv::Mat image(height, width, CV_8UC4);
  for (int row = 0; row < height; ++row) {
    // Runs from 60 in the top row to 180 in the bottom one; max avoids a division by zero for a
    // one-row picture.
    const int level = 60 + (120 * row) / std::max(1, height - 1);
    image.row(row).setTo(cv::Scalar(level + 10, level, level - 10, 255));
  }
  return image;
}

}  // namespace

Picture::Picture(const Scene& scene)
    : width_(scene.color.width),
      height_(scene.color.height),
      kind_(scene.color.kind),
      path_(scene.color.path) {
  switch (kind_) {
    case PictureKind::Synthetic:
      still_ = gradient(width_, height_);
      break;
    case PictureKind::Image: {
      const cv::Mat image = cv::imread(path_, cv::IMREAD_COLOR);
      if (image.empty()) throw SceneError("color.image: cannot read \"" + path_ + "\"");
      still_ = toFrame(image, width_, height_);
      break;
    }
    case PictureKind::Video:
      // Decoding frame 0 here refuses a file that opens but holds no frames, and gives stopVideo a
      // frame to fall back on.
      if (!video_.open(path_) || !readVideoFrame()) {
        throw SceneError("color.video: cannot read \"" + path_ + "\"");
      }
      break;
  }
}

void Picture::render(const Scene& scene, long long frame, unsigned char* out) {
  const std::size_t bytes = static_cast<std::size_t>(width_) * height_ * 4;
  const cv::Mat& source = kind_ == PictureKind::Video ? videoFrame(frame) : still_;
  std::memcpy(out, source.data, bytes);
  if (kind_ == PictureKind::Synthetic) {
    // Wraps out without copying, so the discs land in the caller's buffer and still_ stays
    // unpainted for the next frame.
    cv::Mat image(height_, width_, CV_8UC4, out);
    drawFaces(scene, scene.timeOf(frame), image);
  }
}

void Picture::drawFaces(const Scene& scene, double t, cv::Mat& image) const {
  const cv::Scalar skin(150, 185, 225, 255);
  for (const Body& body : scene.bodies) {
    if (!body.face || !body.trackedAt(t)) continue;
    const RectI& box = body.face->box;
    const cv::Point centre((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    // A box may have swapped edges, and cv::ellipse rejects negative axes.
    const cv::Size axes(std::abs(box.Right - box.Left) / 2, std::abs(box.Bottom - box.Top) / 2);
    cv::ellipse(image, centre, axes, 0.0, 0.0, 360.0, skin, cv::FILLED, cv::LINE_8);
  }
}

bool Picture::readVideoFrame() {
  cv::Mat decoded;
  if (!video_.read(decoded) || decoded.empty()) return false;
  videoFrame_ = toFrame(decoded, width_, height_);
  ++videoIndex_;
  return true;
}

// Decodes forward to the wanted frame; starts the file over for an earlier one or at its end.
const cv::Mat& Picture::videoFrame(long long index) {
  if (videoLength_ > 0) index %= videoLength_;
  if (index < videoIndex_ && !videoBroken_) {
    video_.release();
    videoIndex_ = -1;
    if (!video_.open(path_)) stopVideo();
  }
  while (!videoBroken_ && videoIndex_ < index) {
    if (readVideoFrame()) continue;
    // With the length unknown, a failed read after at least one frame means the end. For 100
    // frames, index 100 fails at videoIndex_ 99, the length becomes 100 and the retry asks for
    // frame 0.
    if (videoLength_ == 0 && videoIndex_ >= 0) {
      videoLength_ = videoIndex_ + 1;  // the end, met for the first time
      return videoFrame(index);
    }
    stopVideo();
  }
  return videoFrame_;
}

// A file that fails on a later pass keeps showing its last decoded frame.
void Picture::stopVideo() {
  videoBroken_ = true;
  std::cerr << "kinect_sim: video \"" << path_ << "\" stopped decoding; its last frame stays"
            << std::endl;
}

}  // namespace KinectSim
