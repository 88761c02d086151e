#include "Visander.h"

#include <Kinect.Face.h>
#include <Kinect.h>
#include <atlbase.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <iterator>
#include <opencv2/core.hpp>
#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>

#include "ErrorCheck.h"
#include "FaceResult.h"
#include "VisanderState.h"

namespace {
const char COLOR_WINDOW[] = "Color Image";
const char COLOR_FACE_WINDOW[] = "ColorFaceImage";

// Everything a face source can compute in colour space (0x1FFC); nothing in infrared space.
const DWORD FACE_FEATURES =
    FaceFrameFeatures_BoundingBoxInColorSpace | FaceFrameFeatures_PointsInColorSpace |
    FaceFrameFeatures_RotationOrientation | FaceFrameFeatures_Happy |
    FaceFrameFeatures_RightEyeClosed | FaceFrameFeatures_LeftEyeClosed |
    FaceFrameFeatures_MouthOpen | FaceFrameFeatures_MouthMoved | FaceFrameFeatures_LookingAway |
    FaceFrameFeatures_Glasses | FaceFrameFeatures_FaceEngagement;

// A reader offers a frame when its result is not negative; the holder is checked as well so that
// a reader reporting success without a frame is passed over instead of dereferenced.
template <class Frame>
bool frameAcquired(HRESULT acquired, const CComPtr<Frame>& frame) {
  return acquired >= 0 && frame != nullptr;
}

void trace(const char* line) { std::cout << line << std::endl; }

void updateColorFrame() {
  trace("updateColorFrame_start");
  CComPtr<IColorFrame> colorFrame;
  if (!frameAcquired(colorFrameReader->AcquireLatestFrame(&colorFrame), colorFrame)) {
    return;
  }
  ERROR_CHECK(
      colorFrame->CopyConvertedFrameDataToArray(colorBuffer.size(), &colorBuffer[0], colorFormat));
  trace("updateColorFrame_end");
}
}  // namespace

Visander::Visander(RTC::Manager* manager)
    : RTC::DataFlowComponentBase(manager),
      cameraImagePort("CameraImage", cameraImageValue),
      faceAnglePort("FaceAngle", faceAngleValue),
      facepropertyPort("Faceproperty", facepropertyValue) {}

// The sensor and readers live at file scope and outlast the instance.
Visander::~Visander() {}

RTC::ReturnCode_t Visander::onInitialize() {
  trace("onInitialize_start");
  addOutPort("CameraImage", cameraImagePort);
  addOutPort("FaceAngle", faceAnglePort);
  addOutPort("Faceproperty", facepropertyPort);
  bindParameter("Output", output, "raw,camera,jpeg");
  bindParameter("Size", size, "480x270");
  trace("onInitialize_end");
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Visander::onActivated(RTC::UniqueId) {
  trace("onActivated_start");
  trace("KinectSensor Open");
  kinect.Release();
  ERROR_CHECK(::GetDefaultKinectSensor(&kinect));
  if (!kinect) {
    trace("kinect not found");
    return RTC::RTC_ERROR;
  }
  ERROR_CHECK(kinect->Open());

  trace("onActivated_ColorImage_set");
  colorFrameReader.Release();
  colorFormat = ColorImageFormat_Bgra;
  CComPtr<IColorFrameSource> colorFrameSource;
  ERROR_CHECK(kinect->get_ColorFrameSource(&colorFrameSource));
  ERROR_CHECK(colorFrameSource->OpenReader(&colorFrameReader));
  CComPtr<IFrameDescription> colorFrameDescription;
  ERROR_CHECK(colorFrameSource->CreateFrameDescription(ColorImageFormat::ColorImageFormat_Bgra,
                                                       &colorFrameDescription));
  ERROR_CHECK(colorFrameDescription->get_Width(&colorWidth));
  ERROR_CHECK(colorFrameDescription->get_Height(&colorHeight));
  ERROR_CHECK(colorFrameDescription->get_BytesPerPixel(&colorBtytesPerPixel));
  colorBuffer.resize(static_cast<unsigned int>(colorWidth) *
                     static_cast<unsigned int>(colorHeight) * colorBtytesPerPixel);

  trace("onActivated_BodyFace_set");
  bodyFrameReader.Release();
  CComPtr<IBodyFrameSource> bodyFrameSource;
  ERROR_CHECK(kinect->get_BodyFrameSource(&bodyFrameSource));
  ERROR_CHECK(bodyFrameSource->OpenReader(&bodyFrameReader));
  const DWORD features = FACE_FEATURES;
  for (int count = 0; count < FACE_SLOT_COUNT; ++count) {
    faceFrameReader[count].Release();
    CComPtr<IFaceFrameSource> faceFrameSource;
    ERROR_CHECK(CreateFaceFrameSource(kinect, 0, features, &faceFrameSource));
    ERROR_CHECK(faceFrameSource->OpenReader(&faceFrameReader[count]));
  }

  // The library's only parallel work per cycle is a few whole-frame colour conversions. Handing
  // them to its thread pool wakes a worker per core, and each spins after every hand-off: half a
  // core on a many-core machine for a millisecond or two of cycle time. They run on this thread.
  cv::setNumThreads(0);
  cv::namedWindow(COLOR_WINDOW, cv::WINDOW_AUTOSIZE);
  cv::namedWindow(COLOR_FACE_WINDOW, cv::WINDOW_AUTOSIZE);
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Visander::onDeactivated(RTC::UniqueId) {
  trace("onDeactivated_start");
  cv::destroyAllWindows();
  if (kinect) {
    kinect->Close();
    kinect.Release();
  }
  trace("onDeactivated_end");
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Visander::onExecute(RTC::UniqueId) {
  trace("loop_start");
  updateColorFrame();
  drawColorFrame();
  updateBodyFrame();
  updateFaceFrame();
  trace("loop_end");
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Visander::onReset(RTC::UniqueId) { return RTC::RTC_OK; }

void Visander::drawColorFrame() {
  trace("drawColorFrame_start");
  // A header over colorBuffer: the frame is shown without another copy.
  cv::Mat colorImage(colorHeight, colorWidth, CV_8UC4, &colorBuffer[0]);
  cv::imshow(COLOR_WINDOW, colorImage);
  // One conversion dropping alpha gives the same bytes as dropping alpha while swapping red and
  // blue and then swapping them back, for half the passes over the frame.
  cv::cvtColor(colorImage, colorFaceImage, cv::COLOR_BGRA2BGR);
  cv::waitKey(1);
  trace("drawColorFrame_end");
}

void Visander::updateBodyFrame() {
  CComPtr<IBodyFrame> bodyFrame;
  if (!frameAcquired(bodyFrameReader->AcquireLatestFrame(&bodyFrame), bodyFrame)) {
    trace("updateBodyFrame_retuen");
    return;
  }
  std::array<CComPtr<IBody>, BODY_COUNT> bodies;
  ERROR_CHECK(bodyFrame->GetAndRefreshBodyData(BODY_COUNT, &bodies[0]));
  for (int count = 0; count < BODY_COUNT; ++count) {
    CComPtr<IBody> body = bodies[count];
    BOOLEAN tracked = false;
    ERROR_CHECK(body->get_IsTracked(&tracked));
    if (!tracked) {
      // The face source keeps following the id it was given last.
      continue;
    }
    UINT64 trackingId = 0;
    ERROR_CHECK(body->get_TrackingId(&trackingId));
    CComPtr<IFaceFrameSource> faceFrameSource;
    ERROR_CHECK(faceFrameReader[count]->get_FaceFrameSource(&faceFrameSource));
    ERROR_CHECK(faceFrameSource->put_TrackingId(trackingId));
  }
  faceAngleValue.data.length(FACE_ANGLE_COUNT);
}

void Visander::updateFaceFrame() {
  trace("updateFaceFrame_start");
  std::fill(std::begin(faceAngleTable), std::end(faceAngleTable), 0.0);
  for (int j = 0; j < FACE_SLOT_COUNT; ++j) {
    CComPtr<IFaceFrame> faceFrame;
    if (!frameAcquired(faceFrameReader[j]->AcquireLatestFrame(&faceFrame), faceFrame)) {
      continue;
    }
    BOOLEAN tracked = false;
    ERROR_CHECK(faceFrame->get_IsTrackingIdValid(&tracked));
    if (!tracked) {
      continue;
    }
    CComPtr<IFaceFrameResult> faceResult;
    ERROR_CHECK(faceFrame->get_FaceFrameResult(&faceResult));
    if (faceResult != nullptr) {
      result(faceResult, j);
      trace("check_point1");
    }
    // Every sample carries all six slots; those not measured yet in this cycle are zero.
    for (int k = 0; k < FACE_SLOT_COUNT; ++k) {
      std::cout << "check_point_____" << k << std::endl;
      faceAngleValue.data[3 * k] = faceAngleTable[3 * k];
      faceAngleValue.data[3 * k + 1] = faceAngleTable[3 * k + 1];
      faceAngleValue.data[3 * k + 2] = faceAngleTable[3 * k + 2];
    }
    trace("check_point2");
    faceAnglePort.write();
  }
  cv::imshow(COLOR_FACE_WINDOW, colorFaceImage);
  cv::waitKey(1);
  trace("updateFaceFrame_end");
}
