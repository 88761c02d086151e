// The colour picture of a scene, rendered frame by frame into BGRA bytes.
#ifndef KINECT_SIM_PICTURE_H
#define KINECT_SIM_PICTURE_H

#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "Scene.h"

namespace KinectSim {

class Picture {
 public:
  // Opens the image or video file of the scene; throws SceneError when it cannot be read.
  explicit Picture(const Scene& scene);

  // Writes frame `frame` (width x height BGRA pixels, rows without gaps) into `out`.
  void render(const Scene& scene, long long frame, unsigned char* out);

 private:
  void drawFaces(const Scene& scene, double t, cv::Mat& image) const;
  const cv::Mat& videoFrame(long long index);
  bool readVideoFrame();
  void stopVideo();

  int width_;
  int height_;
  PictureKind kind_;
  cv::Mat still_;  // BGRA: the background of the synthetic picture, or the image
  cv::VideoCapture video_;
  std::string path_;
  cv::Mat videoFrame_;         // BGRA at the scene's size
  long long videoIndex_ = -1;  // index of videoFrame_ in the video
  long long videoLength_ = 0;  // frames, once the end was met; 0: not known yet
  bool videoBroken_ = false;
};

}  // namespace KinectSim

#endif  // KINECT_SIM_PICTURE_H
