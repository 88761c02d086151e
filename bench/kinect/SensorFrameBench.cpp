// What one sensor frame costs the caller: the colour copy at full size, the body data and the
// six face frames that a face-tracking cycle reads, with one and with six faces in view.
#include <Kinect.Face.h>
#include <Kinect.h>
#include <KinectSim/Testing.h>
#include <atlbase.h>
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Builds the scene as JSON text. Body i gets tracking id 100 + i, the same ids that frameCycle()
// gives its face sources, so a body and its reader meet through that number.
std::string sceneWithFaces(int faces) {
  std::string bodies;
  for (int i = 0; i < faces; ++i) {
    // Boxes are 200 wide and start 280 apart, so they never overlap. With six faces the last one
    // spans 1500 to 1700, still inside the 1920 wide image.
    const int left = 100 + 280 * i;
    bodies += std::string(i ? "," : "") + R"({"index": )" + std::to_string(i) +
              R"(, "trackingId": )" + std::to_string(100 + i) + R"(, "face": {"box": [)" +
              std::to_string(left) + ", 400, " + std::to_string(left + 200) +
              R"(, 600], "rotation": [{"t": 0}, {"t": 10, "yaw": 40}]}})";
  }
  return R"({"color": {"width": 1920, "height": 1080}, "bodies": [)" + bodies + "]}";
}

// Sensor, sources and readers are set up before the timed loop, so their cost stays out of the
// figures.
void frameCycle(benchmark::State& state, bool copyColour) {
  const int faces = static_cast<int>(state.range(0));
  KinectSim::reset();
  KinectSim::loadScene(sceneWithFaces(faces));
  CComPtr<IKinectSensor> sensor;
  GetDefaultKinectSensor(&sensor);
  sensor->Open();
  CComPtr<IColorFrameSource> colorSource;
  CComPtr<IColorFrameReader> colorReader;
  sensor->get_ColorFrameSource(&colorSource);
  colorSource->OpenReader(&colorReader);
  CComPtr<IBodyFrameSource> bodySource;
  CComPtr<IBodyFrameReader> bodyReader;
  sensor->get_BodyFrameSource(&bodySource);
  bodySource->OpenReader(&bodyReader);
  // One reader per possible body whatever the scene holds, so the run with one face still polls
  // BODY_COUNT readers.
  std::array<CComPtr<IFaceFrameReader>, BODY_COUNT> faceReaders;
  for (int i = 0; i < BODY_COUNT; ++i) {
    CComPtr<IFaceFrameSource> source;
    CreateFaceFrameSource(sensor, 100 + i, 0x1FFC, &source);
    source->OpenReader(&faceReaders[i]);
  }
  // Four bytes per BGRA pixel at the scene's size: 8,294,400 bytes, allocated once and reused.
  std::vector<BYTE> buffer(1920 * 1080 * 4);

  for (auto _ : state) {
    KinectSim::step();
    if (copyColour) {
      // Declared inside the block so that the frame is released before the next iteration asks for
      // another.
      CComPtr<IColorFrame> colorFrame;
      colorReader->AcquireLatestFrame(&colorFrame);
      colorFrame->CopyConvertedFrameDataToArray(static_cast<UINT>(buffer.size()), buffer.data(),
                                                ColorImageFormat_Bgra);
    }
    CComPtr<IBodyFrame> bodyFrame;
    bodyReader->AcquireLatestFrame(&bodyFrame);
    std::array<CComPtr<IBody>, BODY_COUNT> bodies;
    bodyFrame->GetAndRefreshBodyData(BODY_COUNT, &bodies[0]);
    for (auto& reader : faceReaders) {
      CComPtr<IFaceFrame> faceFrame;
      CComPtr<IFaceFrameResult> result;
      if (FAILED(reader->AcquireLatestFrame(&faceFrame))) continue;
      faceFrame->get_FaceFrameResult(&result);
      Vector4 q;
      if (result) result->get_FaceRotationQuaternion(&q);
      benchmark::DoNotOptimize(q);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
}

void withColour(benchmark::State& state) { frameCycle(state, true); }
void withoutColour(benchmark::State& state) { frameCycle(state, false); }

// Subtracting the withoutColour time for the same face count leaves the cost of the colour copy.
BENCHMARK(withColour)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(withoutColour)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
