// Every cv::namedWindow, cv::imshow, cv::waitKey and cv::destroyAllWindows of the component test
// program is routed through here by the linker (--wrap) and passed on to the window library.
// While a HighguiLog lives, each call is also logged with the place in the captured trace where it
// was made, and each shown image is kept.
#ifndef VISANDER_TESTS_HIGHGUILOG_H
#define VISANDER_TESTS_HIGHGUILOG_H

#include <opencv2/core.hpp>
#include <string>
#include <vector>

struct ShownImage {
  std::string window;
  const unsigned char* data;  // the shown image's own bytes, to tell a header from a copy
  cv::Mat copy;               // its pixels when it was shown
};

class HighguiLog {
 public:
  HighguiLog();
  ~HighguiLog();
  HighguiLog(const HighguiLog&) = delete;
  HighguiLog& operator=(const HighguiLog&) = delete;

  // The trace captured since the log was last cleared, with one line per call ("[imshow Color
  // Image]", "[waitKey 1]", "[namedWindow ColorFaceImage 1]", "[destroyAllWindows]") placed where
  // the call was made. The trace must have been taken (TraceCapture::take) when the log was
  // cleared.
  std::string interleave(const std::string& trace) const;
  const std::vector<ShownImage>& shown() const { return shown_; }
  void clear();

  // Called by the wrappers.
  void call(const std::string& line);
  void show(const std::string& window, const cv::Mat& image);

 private:
  std::vector<std::pair<long long, std::string>> calls_;  // trace offset, line
  std::vector<ShownImage> shown_;
};

#endif
