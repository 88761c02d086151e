// Creation, activation and deactivation of the component against the simulated sensor.
#include <rtm/ext/CameraCommonInterfaceSkel.h>

#include <KinectSim/Testing.h>

#include <opencv2/highgui.hpp>
#include <stdexcept>

#include "VisanderFixture.h"
#include "VisanderState.h"

namespace {

// These lines mark where a step begins, not that it succeeded: "KinectSensor Open" also appears
// when no sensor is found, and "onActivated_ColorImage_set" when get_Height fails afterwards. Only
// the last line tells that the set-up got through.
const char COMPLETE_ACTIVATION[] =
    "onActivated_start\nKinectSensor Open\nonActivated_ColorImage_set\nonActivated_BodyFace_set\n";
const char DEACTIVATION[] = "onDeactivated_start\nonDeactivated_end\n";

// The three escaped bytes are one full-width space (U+3000) in UTF-8. The result code is
// lower-case hex without prefix or padding, so a failed Open with S_FALSE ends in "kinect->Open()
// 1" and a newline.
std::string failureMessage(const std::string& callText, const std::string& hex) {
  return "failed\xE3\x80\x80" + callText + " " + hex + "\n";
}

TEST_F(VisanderTest, CreationTracesAndRegistersPortsAndParameters) {
  createComponent();
  EXPECT_EQ(trace.take(), "onInitialize_start\nonInitialize_end\n");
  // Nothing has been published yet, so the samples taken are ignored; what counts is that each
  // port can be read under this name and with this type.
  EXPECT_NO_THROW(harness().take<Img::TimedCameraImage>("CameraImage"));
  EXPECT_NO_THROW(harness().take<RTC::TimedDoubleSeq>("FaceAngle"));
  EXPECT_NO_THROW(harness().take<RTC::TimedBooleanSeq>("Faceproperty"));
  EXPECT_EQ(harness().config("Output"), "raw,camera,jpeg");
  EXPECT_EQ(harness().config("Size"), "480x270");
}

TEST_F(VisanderTest, CompleteActivationAndDeactivation) {
  loadScene(sceneJson(""));
  createComponent();
  // Drops the creation lines, so that the next take() holds the activation alone.
  trace.take();

  ASSERT_EQ(harness().activate(), RTC::RTC_OK);
  EXPECT_EQ(trace.take(), COMPLETE_ACTIVATION);
  EXPECT_EQ(KinectSim::callCount("IKinectSensor::Open"), 1u);
  EXPECT_EQ(KinectSim::liveObjects("IColorFrameReader"), 1u);
  EXPECT_EQ(KinectSim::liveObjects("IBodyFrameReader"), 1u);
  EXPECT_EQ(KinectSim::liveObjects("IFaceFrameReader"), 6u);
  // Every face source is asked for everything in colour space and nothing in infrared space.
  for (const CComPtr<IFaceFrameReader>& reader : faceFrameReader) {
    // A new pointer for each reader: its reference is released at the end of the pass, so the
    // sources are not kept alive by the test.
    CComPtr<IFaceFrameSource> source;
    ASSERT_EQ(reader->get_FaceFrameSource(&source), S_OK);
    // Bits 2 to 12 are set and bits 0 and 1 are clear. The whole mask is compared, so a surplus
    // feature fails just as a missing one does.
    EXPECT_EQ(KinectSim::faceFrameFeatures(source), 0x1FFCu);
  }
  // The scene's default size at four bytes per pixel: 160 * 120 * 4 = 76800 bytes.
  EXPECT_EQ(colorBuffer.size(), 160u * 120u * 4u);
  std::set<std::string> windows = xWindowNames();
  EXPECT_EQ(windows.count("Color Image"), 1u);
  EXPECT_EQ(windows.count("ColorFaceImage"), 1u);

  ASSERT_EQ(harness().deactivate(), RTC::RTC_OK);
  EXPECT_EQ(trace.take(), DEACTIVATION);
  EXPECT_EQ(KinectSim::callCount("IKinectSensor::Close"), 1u);
  // Deactivation must also empty the global pointer, not just close the sensor.
  EXPECT_FALSE(kinect);
  // The readers outlive the deactivation, read by nobody, until the next activation.
  EXPECT_EQ(KinectSim::liveObjects("IFaceFrameReader"), 6u);
  // The toolkit hands the windows' removal to the X server with its next request.
  cv::namedWindow("flush");
  // Creating and destroying this extra window makes the toolkit talk to the server again, so the
  // names read next are current.
  cv::destroyWindow("flush");
  windows = xWindowNames();
  EXPECT_EQ(windows.count("Color Image"), 0u);
  EXPECT_EQ(windows.count("ColorFaceImage"), 0u);
}

TEST_F(VisanderTest, ReactivationReplacesReadersAndResizesBuffer) {
  loadScene(sceneJson("", 160, 120));
  createComponent();
  ASSERT_EQ(harness().activate(), RTC::RTC_OK);
  ASSERT_EQ(harness().deactivate(), RTC::RTC_OK);

  // The second frame is smaller, so the buffer has to shrink from 76800 to 64 * 48 * 4 = 12288
  // bytes; a buffer that only ever grew would fail below.
  loadScene(sceneJson("", 64, 48));
  ASSERT_EQ(harness().activate(), RTC::RTC_OK);
  // The simulator is not reset between the two activations, so its call counts cover both.
  EXPECT_EQ(KinectSim::callCount("GetDefaultKinectSensor"), 2u);
  EXPECT_EQ(KinectSim::callCount("IKinectSensor::Open"), 2u);
  // The first activation's readers are gone: one of each, six face readers.
  EXPECT_EQ(KinectSim::liveObjects("IColorFrameReader"), 1u);
  EXPECT_EQ(KinectSim::liveObjects("IBodyFrameReader"), 1u);
  EXPECT_EQ(KinectSim::liveObjects("IFaceFrameReader"), 6u);
  // The sources are counted as well as the readers: a reference left over from the first
  // activation would show up here as more than six.
  EXPECT_EQ(KinectSim::liveObjects("IFaceFrameSource"), 6u);
  EXPECT_EQ(colorBuffer.size(), 64u * 48u * 4u);
  EXPECT_EQ(colorWidth, 64);
  EXPECT_EQ(colorHeight, 48);
  EXPECT_EQ(xWindowNames().count("ColorFaceImage"), 1u);
}

// A failed call during activation: the exception names the call as written and its result, and
// the call is made once.
TEST_F(VisanderTest, ActivationFailureMessages) {
  struct Case {
    const char* operation;
    HRESULT result;
    std::string message;
  };
  // S_FALSE is a success code to the SUCCEEDED macro, so the second case holds only if the
  // component accepts nothing but S_OK. The first shows the eight-digit form of the code.
  const Case cases[] = {
      {"IFrameDescription::get_Height", E_PENDING,
       failureMessage("colorFrameDescription->get_Height(&colorHeight)", "8000000a")},
      {"IKinectSensor::Open", S_FALSE, failureMessage("kinect->Open()", "1")},
  };
  createComponent();
  for (const Case& c : cases) {
    // Clears the previous case's injected failure and call counts; the count of 1 below depends on
    // it. The scene has to be loaded again afterwards.
    KinectSim::reset();
    loadScene(sceneJson(""));
    KinectSim::injectFailure(c.operation, c.result);
    try {
      // Called directly, so that the exception reaches this test and the lifecycle state stays
      // inactive for the activate() further down.
      component().onActivated(0);
      ADD_FAILURE() << c.operation << ": no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(KinectSim::callCount(c.operation), 1u) << c.operation;
  }
  // Through the lifecycle the failure leaves the component in Error, without the windows.
  KinectSim::reset();
  loadScene(sceneJson(""));
  KinectSim::injectFailure("IFrameDescription::get_Height", E_PENDING);
  // Also discards what the direct calls above have written.
  trace.take();
  EXPECT_EQ(harness().activate(), RTC::RTC_ERROR);
  EXPECT_EQ(harness().state(), rtm_testing::State::Error);
  // The trace stops at the colour step, because get_Height fails before the body and face step is
  // announced.
  EXPECT_EQ(trace.take(), "onActivated_start\nKinectSensor Open\nonActivated_ColorImage_set\n");
}

// The operation is the simulator's name for a call, used to inject failures and to count. The
// callText is the component's own source text of that call, spelling and spacing included, so
// renaming a variable there means changing it here too.
struct GuardedCall {
  const char* operation;
  const char* callText;
};

// Every guarded call of the set-up, in the order made.
const GuardedCall SET_UP_CALLS[] = {
    {"GetDefaultKinectSensor", "::GetDefaultKinectSensor(&kinect)"},
    {"IKinectSensor::Open", "kinect->Open()"},
    {"IKinectSensor::get_ColorFrameSource", "kinect->get_ColorFrameSource(&colorFrameSource)"},
    {"IColorFrameSource::OpenReader", "colorFrameSource->OpenReader(&colorFrameReader)"},
    {"IColorFrameSource::CreateFrameDescription",
     "colorFrameSource->CreateFrameDescription(ColorImageFormat::ColorImageFormat_Bgra, "
     "&colorFrameDescription)"},
    {"IFrameDescription::get_Width", "colorFrameDescription->get_Width(&colorWidth)"},
    {"IFrameDescription::get_Height", "colorFrameDescription->get_Height(&colorHeight)"},
    {"IFrameDescription::get_BytesPerPixel",
     "colorFrameDescription->get_BytesPerPixel(&colorBtytesPerPixel)"},
    {"IKinectSensor::get_BodyFrameSource", "kinect->get_BodyFrameSource(&bodyFrameSource)"},
    {"IBodyFrameSource::OpenReader", "bodyFrameSource->OpenReader(&bodyFrameReader)"},
    {"CreateFaceFrameSource", "CreateFaceFrameSource(kinect, 0, features, &faceFrameSource)"},
    {"IFaceFrameSource::OpenReader", "faceFrameSource->OpenReader(&faceFrameReader[count])"},
};

// Every guarded call of a cycle with one followed face, in the order made.
const GuardedCall CYCLE_CALLS[] = {
    {"IColorFrame::CopyConvertedFrameDataToArray",
     "colorFrame->CopyConvertedFrameDataToArray(colorBuffer.size(), &colorBuffer[0], colorFormat)"},
    {"IBodyFrame::GetAndRefreshBodyData",
     "bodyFrame->GetAndRefreshBodyData(BODY_COUNT, &bodies[0])"},
    {"IBody::get_IsTracked", "body->get_IsTracked(&tracked)"},
    {"IBody::get_TrackingId", "body->get_TrackingId(&trackingId)"},
    {"IFaceFrameReader::get_FaceFrameSource",
     "faceFrameReader[count]->get_FaceFrameSource(&faceFrameSource)"},
    {"IFaceFrameSource::put_TrackingId", "faceFrameSource->put_TrackingId(trackingId)"},
    {"IFaceFrame::get_IsTrackingIdValid", "faceFrame->get_IsTrackingIdValid(&tracked)"},
    {"IFaceFrame::get_FaceFrameResult", "faceFrame->get_FaceFrameResult(&faceResult)"},
    {"IFaceFrameResult::GetFacePointsInColorSpace",
     "result->GetFacePointsInColorSpace(FacePointType::FacePointType_Count, &points[0])"},
    {"IFaceFrameResult::get_FaceBoundingBoxInColorSpace",
     "result->get_FaceBoundingBoxInColorSpace(&box)"},
    {"IFaceFrameResult::get_FaceRotationQuaternion",
     "result->get_FaceRotationQuaternion(&quaternion)"},
    {"IFaceFrameResult::GetFaceProperties",
     "result->GetFaceProperties(FaceProperty::FaceProperty_Count, &results[0])"},
};

// Calls the callback and returns the failure message it threw (empty when it returned).
template <class Callback>
std::string thrownMessage(Callback callback) {
  // Only std::runtime_error is turned into text; an exception of another type passes through and
  // fails the test. The message is copied into the returned string before the exception object is
  // destroyed.
  try {
    callback();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  // Cannot be mistaken for a failure message, since those start with "failed".
  return std::string();
}

TEST_F(VisanderTest, EveryGuardedCallNamesItselfOnFailure) {
  createComponent();
  for (const GuardedCall& call : SET_UP_CALLS) {
    // Each set-up call is tried from a fresh simulator, with the one component instance reused
    // throughout. Earlier failed activations must therefore not hinder a later one.
    KinectSim::reset();
    loadScene(sceneJson(""));
    KinectSim::injectFailure(call.operation, E_FAIL);
    EXPECT_EQ(thrownMessage([this] { component().onActivated(0); }),
              failureMessage(call.callText, "80004005"));
    EXPECT_EQ(KinectSim::callCount(call.operation), 1u) << call.operation;
  }

  // The cycle's calls, with the face of body 0 followed since the cycle before.
  KinectSim::reset();
  loadScene(sceneJson(faceBody(0, 1000, 10.0, 0.0, 0.0)));
  ASSERT_EQ(harness().activate(), RTC::RTC_OK);
  // The first cycle hands the body's tracking id to the face source; it takes a second one for the
  // face's result to arrive.
  for (int i = 0; i < 2; ++i) cycle();
  // Taking the samples also empties the port, so the checks in the loop see only what the failing
  // cycle published.
  ASSERT_FALSE(faceAngles().empty());
  for (const GuardedCall& call : CYCLE_CALLS) {
    // No reset here, since that would lose the followed face. The count is therefore compared with
    // its value before the cycle.
    const std::size_t before = KinectSim::callCount(call.operation);
    // The failure is aimed at the frame that step() makes next. It must be over by the following
    // pass, which expects the message of its own call.
    KinectSim::injectFailure(call.operation, E_FAIL, KinectSim::currentFrame() + 1, 1);
    KinectSim::step();
    // onExecute is called directly instead of through cycle(), so that the exception arrives here
    // and the harness does not see a failed cycle.
    EXPECT_EQ(thrownMessage([this] { component().onExecute(0); }),
              failureMessage(call.callText, "80004005"));
    // One more call exactly: the failed call is not retried, and for a call made once per body,
    // the exception ends the loop at the first body.
    EXPECT_EQ(KinectSim::callCount(call.operation), before + 1) << call.operation;
    // A failure inside the face's result leaves the slot without a sample.
    EXPECT_TRUE(faceAngles().empty()) << call.operation;
  }
}

TEST_F(VisanderTest, NoSensorEndsActivationAndDeactivationClosesNothing) {
  loadScene(R"({"sensor": false})");
  createComponent();
  trace.take();
  EXPECT_EQ(harness().activate(), RTC::RTC_ERROR);
  EXPECT_EQ(harness().state(), rtm_testing::State::Error);
  // "KinectSensor Open" is written before the sensor is looked for, which is why it appears
  // although Open is never called.
  EXPECT_EQ(trace.take(), "onActivated_start\nKinectSensor Open\nkinect not found\n");
  EXPECT_EQ(KinectSim::callCount("IKinectSensor::Open"), 0u);

  // The component is in Error, so the callback is called directly. It has to cope with an empty
  // sensor pointer and still return RTC_OK.
  EXPECT_EQ(component().onDeactivated(0), RTC::RTC_OK);
  EXPECT_EQ(trace.take(), DEACTIVATION);
  EXPECT_EQ(KinectSim::callCount("IKinectSensor::Close"), 0u);
}

TEST_F(VisanderTest, DeactivationAfterFailureAfterOpenClosesSensor) {
  loadScene(sceneJson(""));
  // This call comes after Open in the set-up, so the activation fails with the sensor already
  // open.
  KinectSim::injectFailure("IKinectSensor::get_BodyFrameSource", E_FAIL);
  createComponent();
  EXPECT_EQ(harness().activate(), RTC::RTC_ERROR);
  // A failed activation neither closes the sensor nor lets go of it; both are left to
  // onDeactivated, checked below.
  EXPECT_TRUE(kinect);
  EXPECT_EQ(KinectSim::callCount("IKinectSensor::Close"), 0u);

  trace.take();
  EXPECT_EQ(component().onDeactivated(0), RTC::RTC_OK);
  EXPECT_EQ(trace.take(), DEACTIVATION);
  EXPECT_EQ(KinectSim::callCount("IKinectSensor::Close"), 1u);
  EXPECT_FALSE(kinect);
}

TEST_F(VisanderTest, DestroyingTheComponentReleasesNothing) {
  loadScene(sceneJson(""));
  createComponent();
  ASSERT_EQ(harness().activate(), RTC::RTC_OK);
  ASSERT_EQ(harness().deactivate(), RTC::RTC_OK);
  // Both baselines are taken after the deactivation, which closes the sensor itself, so only the
  // effect of the destruction is measured.
  const std::size_t before = KinectSim::liveObjects();
  const std::size_t closes = KinectSim::callCount("IKinectSensor::Close");
  destroyComponent();
  EXPECT_EQ(KinectSim::liveObjects(), before);
  EXPECT_EQ(KinectSim::callCount("IKinectSensor::Close"), closes);
  // The face readers belong to globals, not to the component instance, so they survive it.
  EXPECT_EQ(KinectSim::liveObjects("IFaceFrameReader"), 6u);
}

TEST_F(VisanderTest, ResetChangesNothing) {
  loadScene(sceneJson(""));
  createComponent();
  trace.take();
  // Reset is tried twice: here before any activation, and below while the component is active with
  // the sensor open.
  EXPECT_EQ(component().onReset(0), RTC::RTC_OK);
  ASSERT_EQ(harness().activate(), RTC::RTC_OK);
  const std::size_t live = KinectSim::liveObjects();
  trace.take();
  EXPECT_EQ(component().onReset(0), RTC::RTC_OK);
  // The activation lines were taken just before, so an empty trace means that onReset itself
  // writes nothing.
  EXPECT_EQ(trace.take(), "");
  EXPECT_EQ(KinectSim::liveObjects(), live);
  EXPECT_TRUE(kinect);
}

}  // namespace
