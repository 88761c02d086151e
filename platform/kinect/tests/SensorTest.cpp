// Frames of the simulated sensor: when they come, what they hold, and what a sensor without a
// scene or a scene without a sensor does.
#include <proc_testing/ProcTesting.h>

#include <chrono>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <vector>

#include "SimFixture.h"

namespace {

using KinectSim::step;

// Follows frames from the simulated sensor to its readers: a step makes a frame, and each reader
// can take it once, if it was open at the time and the sensor was not closed. Other tests cover
// the pixels, which are drawn, read from an image or read from a video. Scenes come from text,
// from a file or from the KINECT_SIM_SCENE variable. Most tests step by hand; in real time the
// frames come by the clock and the tests poll for them.
class SensorTest : public SimTest {};

// Takes the reader's pending frame, so a second call without a new frame returns E_PENDING. The
// buffer must already have width times height times 4 bytes, as it is not resized here. The frame
// is released on return.
HRESULT copyColor(IColorFrameReader* reader, std::vector<BYTE>* buffer) {
  CComPtr<IColorFrame> frame;
  const HRESULT hr = reader->AcquireLatestFrame(&frame);
  if (FAILED(hr)) return hr;
  return frame->CopyConvertedFrameDataToArray(static_cast<UINT>(buffer->size()), buffer->data(),
                                              ColorImageFormat_Bgra);
}

TEST_F(SensorTest, WithoutSceneTheSensorOpensAndNeverDelivers) {
  OpenedSensor kinect;
  ASSERT_TRUE(kinect.sensor);
  kinect.follow(0, 1);
  for (int i = 0; i < 5; ++i) {
    step();
    CComPtr<IColorFrame> color;
    CComPtr<IBodyFrame> body;
    CComPtr<IFaceFrame> face;
    EXPECT_EQ(kinect.color->AcquireLatestFrame(&color), E_PENDING);
    EXPECT_EQ(kinect.body->AcquireLatestFrame(&body), E_PENDING);
    EXPECT_EQ(kinect.face[0]->AcquireLatestFrame(&face), E_PENDING);
    EXPECT_FALSE(color || body || face);
  }
  // The picture format can be asked for even though no frame ever comes; without a scene it is
  // 1920 by 1080 with 4 bytes per pixel.
  CComPtr<IColorFrameSource> source;
  CComPtr<IFrameDescription> description;
  ASSERT_EQ(kinect.sensor->get_ColorFrameSource(&source), S_OK);
  ASSERT_EQ(source->CreateFrameDescription(ColorImageFormat_Bgra, &description), S_OK);
  int width = 0, height = 0;
  unsigned int bytesPerPixel = 0;
  EXPECT_EQ(description->get_Width(&width), S_OK);
  EXPECT_EQ(description->get_Height(&height), S_OK);
  EXPECT_EQ(description->get_BytesPerPixel(&bytesPerPixel), S_OK);
  EXPECT_EQ(width, 1920);
  EXPECT_EQ(height, 1080);
  EXPECT_EQ(bytesPerPixel, 4u);
  EXPECT_EQ(kinect.sensor->Close(), S_OK);
}

TEST_F(SensorTest, SceneWithoutSensorGivesNoSensorAndSuccess) {
  KinectSim::loadScene(R"({"sensor": false})");
  CComPtr<IKinectSensor> sensor;
  // A missing sensor is reported as success with an empty pointer, so a caller must test the
  // pointer as well as the HRESULT.
  EXPECT_EQ(GetDefaultKinectSensor(&sensor), S_OK);
  EXPECT_FALSE(sensor);
  CComPtr<IFaceFrameSource> face;
  EXPECT_EQ(CreateFaceFrameSource(sensor, 0, 0x1FFC, &face), E_INVALIDARG);
}

TEST_F(SensorTest, OneFramePerStepWhileTheSensorIsOpen) {
  KinectSim::loadScene(R"({"color": {"width": 8, "height": 4}})");
  OpenedSensor kinect;
  std::vector<BYTE> buffer(8 * 4 * 4);
  EXPECT_EQ(copyColor(kinect.color, &buffer), E_PENDING) << "no frame before the first step";
  EXPECT_EQ(step(), 0);
  EXPECT_EQ(copyColor(kinect.color, &buffer), S_OK);
  EXPECT_EQ(copyColor(kinect.color, &buffer), E_PENDING) << "the same frame is handed out once";
  std::array<BodySlot, BODY_COUNT> slots;
  EXPECT_TRUE(readBodies(kinect.body, &slots)) << "each reader gets the frame for itself";

  // Two steps without a read: the reader then gets one frame, not two, so missed frames are not
  // queued.
  step();
  step();
  EXPECT_EQ(KinectSim::currentFrame(), 2);
  EXPECT_EQ(copyColor(kinect.color, &buffer), S_OK) << "frames skipped: the newest comes";
  EXPECT_EQ(copyColor(kinect.color, &buffer), E_PENDING);

  EXPECT_EQ(kinect.sensor->Close(), S_OK);
  // This frame is made while the sensor is closed. Opening it again does not bring the frame back;
  // the reader has to wait for the next step.
  step();
  EXPECT_EQ(copyColor(kinect.color, &buffer), E_PENDING) << "a closed sensor delivers nothing";
  EXPECT_EQ(kinect.sensor->Open(), S_OK);
  EXPECT_EQ(copyColor(kinect.color, &buffer), E_PENDING) << "frames made while closed are lost";
  step();
  EXPECT_EQ(copyColor(kinect.color, &buffer), S_OK);
}

TEST_F(SensorTest, ReaderOpenedLaterWaitsForTheNextFrame) {
  KinectSim::loadScene("{}");
  OpenedSensor kinect;
  // This frame exists before the late reader does, and so is never offered to it.
  step();
  CComPtr<IColorFrameSource> source;
  CComPtr<IColorFrameReader> late;
  ASSERT_EQ(kinect.sensor->get_ColorFrameSource(&source), S_OK);
  ASSERT_EQ(source->OpenReader(&late), S_OK);
  CComPtr<IColorFrame> frame;
  EXPECT_EQ(late->AcquireLatestFrame(&frame), E_PENDING);
  step();
  EXPECT_EQ(late->AcquireLatestFrame(&frame), S_OK);
}

TEST_F(SensorTest, RealTimeFramesComeAtTheSceneRate) {
  KinectSim::loadScene(R"({"rate": 200, "color": {"width": 2, "height": 2}})",
                       KinectSim::Timing::RealTime);
  // In real time the clock makes the frames, so stepping by hand is refused with an exception.
  EXPECT_THROW(step(), std::logic_error);
  OpenedSensor kinect;
  std::vector<BYTE> buffer(2 * 2 * 4);
  // At 200 frames a second three frames take about 15 ms; the limit of 5 s only keeps a broken
  // clock from hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int frames = 0;
  while (frames < 3 && std::chrono::steady_clock::now() < deadline) {
    // Polling is much faster than the frame rate, so most calls return E_PENDING and are not
    // counted.
    if (copyColor(kinect.color, &buffer) == S_OK) ++frames;
  }
  EXPECT_EQ(frames, 3);
  EXPECT_GT(KinectSim::currentFrame(), 0);
}

TEST_F(SensorTest, ColourCopyChecksItsArguments) {
  KinectSim::loadScene(R"({"color": {"width": 8, "height": 4}})");
  OpenedSensor kinect;
  step();
  CComPtr<IColorFrame> frame;
  ASSERT_EQ(kinect.color->AcquireLatestFrame(&frame), S_OK);
  // The picture needs 8 * 4 * 4 = 128 bytes, and 127 are refused below. The 0xAB filling reveals
  // any byte written by a refused copy.
  std::vector<BYTE> buffer(8 * 4 * 4, 0xAB);
  EXPECT_EQ(
      frame->CopyConvertedFrameDataToArray(8 * 4 * 4 - 1, buffer.data(), ColorImageFormat_Bgra),
      E_INVALIDARG);
  EXPECT_EQ(frame->CopyConvertedFrameDataToArray(8 * 4 * 4, nullptr, ColorImageFormat_Bgra),
            E_POINTER);
  EXPECT_EQ(frame->CopyConvertedFrameDataToArray(8 * 4 * 4, buffer.data(), ColorImageFormat_Yuy2),
            E_NOTIMPL);
  EXPECT_EQ(buffer, std::vector<BYTE>(8 * 4 * 4, 0xAB)) << "a refused copy writes nothing";
  EXPECT_EQ(frame->CopyConvertedFrameDataToArray(8 * 4 * 4, buffer.data(), ColorImageFormat_Bgra),
            S_OK);
  // Bytes 3, 7, 11 and so on are the alpha values of the BGRA pixels.
  for (std::size_t i = 3; i < buffer.size(); i += 4) EXPECT_EQ(buffer[i], 255) << "opaque";
}

TEST_F(SensorTest, SyntheticPictureShowsEachFaceInView) {
  // At one frame a second the body is tracked from 1 s on, so frame 0 shows the picture without
  // the face and frame 1 with it.
  KinectSim::loadScene(R"({"rate": 1, "color": {"width": 64, "height": 48},
    "bodies": [{"index": 0, "trackingId": 5, "tracked": [[1, null]],
                "face": {"box": [20, 10, 40, 30]}}]})");
  OpenedSensor kinect;
  std::vector<BYTE> without(64 * 48 * 4), with(64 * 48 * 4);
  step();
  ASSERT_EQ(copyColor(kinect.color, &without), S_OK);
  step();
  ASSERT_EQ(copyColor(kinect.color, &with), S_OK);
  // Byte offset of the pixel at x 30, y 20, the middle of the box: (20 * 64 + 30) * 4 = 5240.
  const std::size_t centre = (20u * 64u + 30u) * 4u;
  const std::size_t corner = 0;
  // Only blue, green and red are compared, since alpha is 255 in both pictures.
  EXPECT_NE(std::vector<BYTE>(with.begin() + centre, with.begin() + centre + 3),
            std::vector<BYTE>(without.begin() + centre, without.begin() + centre + 3));
  EXPECT_EQ(with[corner], without[corner]);
}

// Gives each test a temporary directory for its scene and picture files. The scene is written into
// the same directory as the pictures, so it can name them without a path.
class PictureFileTest : public SensorTest {
 protected:
  std::string file(const std::string& name) const { return dir_.file(name); }
  std::string writeScene(const std::string& text) {
    const std::string path = file("scene.json");
    proc_testing::writeFile(path, text);
    return path;
  }
  const proc_testing::TempDir dir_{"kinect_sim_test"};
};

TEST_F(PictureFileTest, ImageIsScaledToTheFrameSizeAndFoundBesideTheScene) {
  // One flat colour, stored without loss as PNG, stays the same when scaled from 2 by 2 to 4 by 3,
  // so the bytes can be compared exactly.
  ASSERT_TRUE(cv::imwrite(file("room.png"), cv::Mat(2, 2, CV_8UC3, cv::Scalar(10, 20, 30))));
  KinectSim::loadSceneFile(
      writeScene(R"({"color": {"width": 4, "height": 3, "image": "room.png"}})"));
  OpenedSensor kinect;
  step();
  std::vector<BYTE> buffer(4 * 3 * 4);
  ASSERT_EQ(copyColor(kinect.color, &buffer), S_OK);
  for (std::size_t i = 0; i < buffer.size(); i += 4) {
    EXPECT_EQ(std::vector<BYTE>(buffer.begin() + i, buffer.begin() + i + 4),
              (std::vector<BYTE>{10, 20, 30, 255}));
  }
}

TEST_F(PictureFileTest, VideoFrameFollowsTheSensorFrameAndStartsOver) {
  const std::string video = file("clip.avi");
  {
    // The writer lives in its own block because its destructor completes the file, which must be
    // done before the scene opens it.
    cv::VideoWriter writer(video, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30,
                           cv::Size(16, 16));
    ASSERT_TRUE(writer.isOpened());
    for (int level : {0, 120, 240}) writer.write(cv::Mat(16, 16, CV_8UC3, cv::Scalar::all(level)));
  }
  KinectSim::loadSceneFile(
      writeScene(R"({"color": {"width": 16, "height": 16, "video": "clip.avi"}})"));
  OpenedSensor kinect;
  std::vector<BYTE> buffer(16 * 16 * 4);
  std::vector<int> levels;
  for (int i = 0; i < 5; ++i) {
    step();
    ASSERT_EQ(copyColor(kinect.color, &buffer), S_OK);
    // The blue byte of the pixel at x 8, y 8. Sensor frames 0 to 4 show video frames 0, 1, 2, 0,
    // 1, as the clip has only three.
    levels.push_back(buffer[4 * (8 * 16 + 8)]);
  }
  ASSERT_EQ(levels.size(), 5u);
  const int tolerance = 8;  // JPEG compression of a flat grey
  const int expected[] = {0, 120, 240, 0, 120};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(levels[i], expected[i], tolerance) << "frame " << i;
}

TEST_F(PictureFileTest, MissingPictureFileIsASceneError) {
  try {
    // The file is looked for while the scene is loaded, so the error comes here and not at the
    // first frame.
    KinectSim::loadSceneFile(writeScene(R"({"color": {"image": "absent.png"}})"));
    FAIL() << "no error";
  } catch (const KinectSim::SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("absent.png"), std::string::npos) << e.what();
  }
}

TEST_F(PictureFileTest, SceneFromTheEnvironmentRunsInRealTime) {
  setenv("KINECT_SIM_SCENE",
         writeScene(R"({"rate": 200, "bodies": [{"index": 3, "trackingId": 9}]})").c_str(), 1);
  // The reset makes the simulator take its scene from the variable, so the variable must be set
  // first. No step is called afterwards: the frames come by the clock.
  KinectSim::reset();
  OpenedSensor kinect;
  std::array<BodySlot, BODY_COUNT> slots{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool got = false;
  while (!got && std::chrono::steady_clock::now() < deadline) got = readBodies(kinect.body, &slots);
  ASSERT_TRUE(got);
  EXPECT_TRUE(slots[3].tracked);
  EXPECT_EQ(slots[3].trackingId, 9u);
}

TEST_F(PictureFileTest, BadSceneFromTheEnvironmentFailsTheSensorLookup) {
  setenv("KINECT_SIM_SCENE", writeScene(R"({"rate": "fast"})").c_str(), 1);
  KinectSim::reset();
  // Capture starts after the reset because the message is written during the sensor lookup. The
  // lookup can only return E_FAIL, so the text on stderr has to name the variable and the faulty
  // key.
  testing::internal::CaptureStderr();
  CComPtr<IKinectSensor> sensor;
  EXPECT_EQ(GetDefaultKinectSensor(&sensor), E_FAIL);
  EXPECT_FALSE(sensor);
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("KINECT_SIM_SCENE"), std::string::npos) << error;
  EXPECT_NE(error.find("rate"), std::string::npos) << error;
}

}  // namespace
