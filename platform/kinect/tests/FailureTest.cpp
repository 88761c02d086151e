// Injected results: any operation returns the chosen HRESULT at the chosen frame.
#include <functional>

#include "SimFixture.h"

namespace {

using KinectSim::injectFailure;
using KinectSim::step;

// Makes chosen sensor operations return a chosen HRESULT and checks what the caller sees, what is
// left undone and what still works afterwards. One test runs a whole table of operations through a
// single failure each, on objects prepared beforehand by Everything; the others limit a failure by
// frame, by count and by calls to skip, or read it from the scene text. Failures and call counts
// are kept by KinectSim under the operation's name, not by the objects, so they apply to whichever
// object is called. A scene is loaded before the sensor is opened, because a new scene silences
// sensors opened earlier.
class FailureTest : public SimTest {};

// One object of every kind, with a frame of each reader in hand.
struct Everything {
  // Declared first and therefore destroyed last, after the sources and frames that were taken from
  // it.
  OpenedSensor kinect{1};
  CComPtr<IColorFrameSource> colorSource;
  CComPtr<IFrameDescription> description;
  CComPtr<IColorFrame> colorFrame;
  CComPtr<IBodyFrameSource> bodySource;
  CComPtr<IBodyFrame> bodyFrame;
  std::array<CComPtr<IBody>, BODY_COUNT> bodies;
  CComPtr<IFaceFrameSource> faceSource;
  CComPtr<IFaceFrame> faceFrame;
  CComPtr<IFaceFrameResult> faceResult;
  // Four bytes for each pixel of the 4 by 2 picture in ONE_FACE, 32 in all; a smaller buffer would
  // make the colour copy return E_INVALIDARG.
  std::vector<BYTE> buffer = std::vector<BYTE>(4 * 2 * 4);

  // Needs a loaded scene with a face on tracking id 1 and no failure injected yet, since every
  // call here must succeed. The checks are EXPECT_EQ because GoogleTest's ASSERT macros cannot be
  // used in a constructor.
  Everything() {
    // Face reader 0 is told to follow id 1 before the step, so that the frame made by the step
    // already carries that face.
    kinect.follow(0, 1);
    step();
    EXPECT_EQ(kinect.sensor->get_ColorFrameSource(&colorSource), S_OK);
    EXPECT_EQ(colorSource->CreateFrameDescription(ColorImageFormat_Bgra, &description), S_OK);
    EXPECT_EQ(kinect.color->AcquireLatestFrame(&colorFrame), S_OK);
    EXPECT_EQ(kinect.sensor->get_BodyFrameSource(&bodySource), S_OK);
    EXPECT_EQ(kinect.body->AcquireLatestFrame(&bodyFrame), S_OK);
    // The address of the first holder serves as an array of BODY_COUNT pointers. This works only
    // while the holder is empty, as operator& asserts on a full one; the table below refreshes the
    // same bodies again and therefore passes the address of the raw member p.
    EXPECT_EQ(bodyFrame->GetAndRefreshBodyData(BODY_COUNT, &bodies[0]), S_OK);
    EXPECT_EQ(kinect.face[0]->get_FaceFrameSource(&faceSource), S_OK);
    EXPECT_EQ(kinect.face[0]->AcquireLatestFrame(&faceFrame), S_OK);
    EXPECT_EQ(faceFrame->get_FaceFrameResult(&faceResult), S_OK);
    step();  // a fresh frame for the acquisitions below
  }
};

// The sizes here are relied on elsewhere: 4 by 2 pixels fixes the buffer in Everything, and the
// height of 2 is expected again by a later test.
const char* const ONE_FACE =
    R"({"color": {"width": 4, "height": 2}, "bodies": [{"index": 0, "trackingId": 1, "face": {}}]})";

// Each table entry is called twice with one failure injected, so the first call must return
// E_ABORT and the second S_OK. The name must belong to the operation that the lambda calls, or the
// failure would land elsewhere. IKinectSensor::Close stands last because a closed sensor delivers
// no frames, which would turn the acquisitions after it into E_PENDING.
TEST_F(FailureTest, EveryOperationCanBeMadeToFail) {
  KinectSim::loadScene(ONE_FACE);
  // Built after the scene is loaded and before the first injection, so its own calls are not hit.
  Everything e;
  int width = 0;
  unsigned int bpp = 0;
  BOOLEAN flag = FALSE;
  UINT64 id = 0;
  PointF points[FacePointType_Count];
  RectI box;
  Vector4 q;
  DetectionResult properties[FaceProperty_Count];
  // Out-parameters are filled by each successful call and released before the next one.
  const std::vector<std::pair<std::string, std::function<HRESULT()>>> calls = {
      {"GetDefaultKinectSensor",
       [&] {
         CComPtr<IKinectSensor> s;
         return GetDefaultKinectSensor(&s);
       }},
      {"CreateFaceFrameSource",
       [&] {
         CComPtr<IFaceFrameSource> s;
         return CreateFaceFrameSource(e.kinect.sensor, 0, 0, &s);
       }},
      {"IKinectSensor::Open", [&] { return e.kinect.sensor->Open(); }},
      {"IKinectSensor::get_ColorFrameSource",
       [&] {
         CComPtr<IColorFrameSource> s;
         return e.kinect.sensor->get_ColorFrameSource(&s);
       }},
      {"IKinectSensor::get_BodyFrameSource",
       [&] {
         CComPtr<IBodyFrameSource> s;
         return e.kinect.sensor->get_BodyFrameSource(&s);
       }},
      {"IColorFrameSource::OpenReader",
       [&] {
         CComPtr<IColorFrameReader> r;
         return e.colorSource->OpenReader(&r);
       }},
      {"IColorFrameSource::CreateFrameDescription",
       [&] {
         CComPtr<IFrameDescription> d;
         return e.colorSource->CreateFrameDescription(ColorImageFormat_Bgra, &d);
       }},
      {"IFrameDescription::get_Width", [&] { return e.description->get_Width(&width); }},
      {"IFrameDescription::get_Height", [&] { return e.description->get_Height(&width); }},
      {"IFrameDescription::get_BytesPerPixel",
       [&] { return e.description->get_BytesPerPixel(&bpp); }},
      {"IColorFrameReader::AcquireLatestFrame",
       [&] {
         // The colour reader has one unread frame, from the last step of the set-up. The failing
         // call must leave it in place, or the second call would find nothing and return
         // E_PENDING.
         CComPtr<IColorFrame> f;
         return e.kinect.color->AcquireLatestFrame(&f);
       }},
      {"IColorFrame::CopyConvertedFrameDataToArray",
       [&] {
         return e.colorFrame->CopyConvertedFrameDataToArray(static_cast<UINT>(e.buffer.size()),
                                                            e.buffer.data(), ColorImageFormat_Bgra);
       }},
      {"IBodyFrameSource::OpenReader",
       [&] {
         CComPtr<IBodyFrameReader> r;
         return e.bodySource->OpenReader(&r);
       }},
      {"IBodyFrameReader::AcquireLatestFrame",
       [&] {
         CComPtr<IBodyFrame> f;
         return e.kinect.body->AcquireLatestFrame(&f);
       }},
      {"IBodyFrame::GetAndRefreshBodyData",
       [&] { return e.bodyFrame->GetAndRefreshBodyData(BODY_COUNT, &e.bodies[0].p); }},
      {"IBody::get_IsTracked", [&] { return e.bodies[0]->get_IsTracked(&flag); }},
      {"IBody::get_TrackingId", [&] { return e.bodies[0]->get_TrackingId(&id); }},
      {"IFaceFrameSource::OpenReader",
       [&] {
         CComPtr<IFaceFrameReader> r;
         return e.faceSource->OpenReader(&r);
       }},
      {"IFaceFrameSource::get_TrackingId", [&] { return e.faceSource->get_TrackingId(&id); }},
      {"IFaceFrameSource::put_TrackingId", [&] { return e.faceSource->put_TrackingId(1); }},
      {"IFaceFrameReader::AcquireLatestFrame",
       [&] {
         CComPtr<IFaceFrame> f;
         return e.kinect.face[0]->AcquireLatestFrame(&f);
       }},
      {"IFaceFrameReader::get_FaceFrameSource",
       [&] {
         CComPtr<IFaceFrameSource> s;
         return e.kinect.face[0]->get_FaceFrameSource(&s);
       }},
      {"IFaceFrame::get_IsTrackingIdValid",
       [&] { return e.faceFrame->get_IsTrackingIdValid(&flag); }},
      {"IFaceFrame::get_FaceFrameResult",
       [&] {
         CComPtr<IFaceFrameResult> r;
         return e.faceFrame->get_FaceFrameResult(&r);
       }},
      {"IFaceFrameResult::GetFacePointsInColorSpace",
       [&] { return e.faceResult->GetFacePointsInColorSpace(FacePointType_Count, points); }},
      {"IFaceFrameResult::get_FaceBoundingBoxInColorSpace",
       [&] { return e.faceResult->get_FaceBoundingBoxInColorSpace(&box); }},
      {"IFaceFrameResult::get_FaceRotationQuaternion",
       [&] { return e.faceResult->get_FaceRotationQuaternion(&q); }},
      {"IFaceFrameResult::GetFaceProperties",
       [&] { return e.faceResult->GetFaceProperties(FaceProperty_Count, properties); }},
      {"IKinectSensor::Close", [&] { return e.kinect.sensor->Close(); }},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.first);
    // The set-up has already made many of these calls, so the count is compared with its value
    // just before the pair and not with zero.
    const std::size_t before = KinectSim::callCount(call.first);
    injectFailure(call.first, E_ABORT, KinectSim::ANY_FRAME, 1);
    EXPECT_EQ(call.second(), E_ABORT);
    EXPECT_EQ(call.second(), S_OK) << "the failure was injected once only";
    // A call that is made to fail is counted like one that succeeds, hence two more.
    EXPECT_EQ(KinectSim::callCount(call.first), before + 2);
  }
}

// An injected error code replaces the call: nothing is created and out-parameters stay untouched.
// An injected success code such as S_FALSE lets the call do its work and changes only the returned
// value.
TEST_F(FailureTest, FailedCallIsNotCarriedOutAndSuccessCodeIs) {
  KinectSim::loadScene(ONE_FACE);
  OpenedSensor kinect(0);
  CComPtr<IColorFrameSource> source;
  // The open colour reader keeps its own source alive, so the starting count is not zero and only
  // a change would show that a source was made.
  const std::size_t sources = KinectSim::liveObjects("IColorFrameSource");
  injectFailure("IKinectSensor::get_ColorFrameSource", E_FAIL);
  EXPECT_EQ(kinect.sensor->get_ColorFrameSource(&source), E_FAIL);
  EXPECT_FALSE(source);
  EXPECT_EQ(KinectSim::liveObjects("IColorFrameSource"), sources) << "no source was made";
  // The failure was given without a count, so it is lifted here before the same call is expected
  // to succeed.
  KinectSim::clearFailures();

  ASSERT_EQ(kinect.sensor->get_ColorFrameSource(&source), S_OK);
  CComPtr<IFrameDescription> description;
  ASSERT_EQ(source->CreateFrameDescription(ColorImageFormat_Bgra, &description), S_OK);
  // No height can be -1, so the value shows whether the call wrote: it is still -1 after E_PENDING
  // and becomes 2 after S_FALSE.
  int height = -1;
  injectFailure("IFrameDescription::get_Height", E_PENDING, KinectSim::ANY_FRAME, 1);
  EXPECT_EQ(description->get_Height(&height), E_PENDING);
  EXPECT_EQ(height, -1);
  injectFailure("IFrameDescription::get_Height", S_FALSE, KinectSim::ANY_FRAME, 1);
  EXPECT_EQ(description->get_Height(&height), S_FALSE);
  EXPECT_EQ(height, 2);

  // A failed acquisition leaves the frame to the next one.
  step();
  injectFailure("IColorFrameReader::AcquireLatestFrame", E_FAIL, KinectSim::ANY_FRAME, 1);
  CComPtr<IColorFrame> frame;
  EXPECT_EQ(kinect.color->AcquireLatestFrame(&frame), E_FAIL);
  EXPECT_FALSE(frame);
  // No step lies between the two acquisitions, so S_OK proves that the failed one did not use up
  // the frame.
  EXPECT_EQ(kinect.color->AcquireLatestFrame(&frame), S_OK);
}

TEST_F(FailureTest, FailureHitsOnlyItsFrame) {
  KinectSim::loadScene(ONE_FACE);
  // Frame -1 is the time before the first step. The step below makes frame 0, so the same Open
  // then succeeds. The sensor is opened by hand here because OpenedSensor would run into this
  // failure during its set-up.
  injectFailure("IKinectSensor::Open", E_ACCESSDENIED, -1);
  injectFailure("IBodyFrame::GetAndRefreshBodyData", E_UNEXPECTED, 2);
  CComPtr<IKinectSensor> sensor;
  ASSERT_EQ(GetDefaultKinectSensor(&sensor), S_OK);
  EXPECT_EQ(sensor->Open(), E_ACCESSDENIED) << "before the first frame";
  step();
  EXPECT_EQ(sensor->Open(), S_OK);
  sensor.Release();

  OpenedSensor kinect(0);
  // Frames are numbered by the simulation, not by the sensor object: frame 0 was made before the
  // first sensor was released, so the first step in this loop makes frame 1.
  for (long long frame = 1; frame <= 3; ++frame) {
    step();
    CComPtr<IBodyFrame> bodyFrame;
    ASSERT_EQ(kinect.body->AcquireLatestFrame(&bodyFrame), S_OK);
    // Fresh holders on each pass, since operator& may not be used on holders filled by the pass
    // before.
    std::array<CComPtr<IBody>, BODY_COUNT> bodies;
    EXPECT_EQ(bodyFrame->GetAndRefreshBodyData(BODY_COUNT, &bodies[0]),
              frame == 2 ? E_UNEXPECTED : S_OK)
        << "frame " << frame;
  }
}

TEST_F(FailureTest, SkippedCallsGoThroughBeforeTheFailure) {
  // Six bodies are asked for their ids in slot order: the fourth query, slot 3, fails.
  KinectSim::loadScene(ONE_FACE);
  OpenedSensor kinect(0);
  step();
  // The arguments after the result are frame 0, one failure and three calls to skip. Slots 0 to 2
  // use up the skips, slot 3 fails, and slots 4 and 5 succeed because the single failure is spent.
  injectFailure("IBody::get_TrackingId", E_FAIL, 0, 1, 3);
  CComPtr<IBodyFrame> frame;
  ASSERT_EQ(kinect.body->AcquireLatestFrame(&frame), S_OK);
  std::array<CComPtr<IBody>, BODY_COUNT> bodies;
  ASSERT_EQ(frame->GetAndRefreshBodyData(BODY_COUNT, &bodies[0]), S_OK);
  for (int i = 0; i < BODY_COUNT; ++i) {
    UINT64 id = 0;
    EXPECT_EQ(bodies[i]->get_TrackingId(&id), i == 3 ? E_FAIL : S_OK) << "slot " << i;
  }
}

TEST_F(FailureTest, SceneListsFailures) {
  // A result may be a hexadecimal string or a plain number: 0x8000000A is E_PENDING and 1 is
  // S_FALSE. With a count of 1 only the first lookup fails; with a skip of 1 and no count, the
  // first Open passes and the later ones return S_FALSE.
  KinectSim::loadScene(R"({"failures": [
      {"operation": "GetDefaultKinectSensor", "result": "0x8000000A", "count": 1},
      {"operation": "IKinectSensor::Open", "result": 1, "skip": 1}]})");
  CComPtr<IKinectSensor> sensor;
  EXPECT_EQ(GetDefaultKinectSensor(&sensor), E_PENDING);
  EXPECT_FALSE(sensor);
  EXPECT_EQ(GetDefaultKinectSensor(&sensor), S_OK);
  EXPECT_EQ(sensor->Open(), S_OK);
  EXPECT_EQ(sensor->Open(), S_FALSE);
  EXPECT_EQ(sensor->Open(), S_FALSE);
}

// Bad names and ranges throw instead of being ignored. Otherwise a misspelt operation would never
// fail, and a misspelt count query could pass as zero. A frame of -3, a count of 0 and a skip of
// -1 are all refused.
TEST_F(FailureTest, UnknownNamesAreRefused) {
  EXPECT_THROW(injectFailure("IKinectSensor::Opne", E_FAIL), std::invalid_argument);
  EXPECT_THROW(injectFailure("IKinectSensor::Open", E_FAIL, -3), std::invalid_argument);
  EXPECT_THROW(injectFailure("IKinectSensor::Open", E_FAIL, 0, 0), std::invalid_argument);
  EXPECT_THROW(injectFailure("IKinectSensor::Open", E_FAIL, 0, 1, -1), std::invalid_argument);
  EXPECT_THROW(KinectSim::callCount("Open"), std::invalid_argument);
  EXPECT_THROW(KinectSim::liveObjects("IKinect"), std::invalid_argument);
}

TEST_F(FailureTest, ResetForgetsFailuresAndCalls) {
  KinectSim::loadScene(ONE_FACE);
  injectFailure("GetDefaultKinectSensor", E_FAIL);
  CComPtr<IKinectSensor> sensor;
  EXPECT_EQ(GetDefaultKinectSensor(&sensor), E_FAIL);
  EXPECT_EQ(KinectSim::callCount("GetDefaultKinectSensor"), 1u);
  // Clears the failure and the call count together; without it the lookup below would go on
  // returning E_FAIL.
  KinectSim::reset();
  EXPECT_EQ(KinectSim::callCount("GetDefaultKinectSensor"), 0u);
  EXPECT_EQ(GetDefaultKinectSensor(&sensor), S_OK);
  EXPECT_TRUE(sensor);
}

}  // namespace
