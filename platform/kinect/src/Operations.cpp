/*
 * Translates Op and Kind values to their texts and back through two tables whose rows are indexed
 * by the enum's numeric value. Value to text is a plain index; text to value is a linear scan that
 * throws std::invalid_argument when nothing matches. The tables and the enums in Operations.h must
 * therefore change together and keep the same order.
 */
#include "Operations.h"

#include <stdexcept>

namespace KinectSim {
namespace {

// Row i belongs to the enumerator with value i: DescriptionGetWidth is 8 and finds
// "IFrameDescription::get_Width". A surplus row fails to compile, but a forgotten one leaves a
// null pointer at the end.
const char* const OP_NAMES[OP_COUNT] = {
    "GetDefaultKinectSensor",
    "CreateFaceFrameSource",
    "IKinectSensor::Open",
    "IKinectSensor::Close",
    "IKinectSensor::get_ColorFrameSource",
    "IKinectSensor::get_BodyFrameSource",
    "IColorFrameSource::OpenReader",
    "IColorFrameSource::CreateFrameDescription",
    "IFrameDescription::get_Width",
    "IFrameDescription::get_Height",
    "IFrameDescription::get_BytesPerPixel",
    "IColorFrameReader::AcquireLatestFrame",
    "IColorFrame::CopyConvertedFrameDataToArray",
    "IBodyFrameSource::OpenReader",
    "IBodyFrameReader::AcquireLatestFrame",
    "IBodyFrame::GetAndRefreshBodyData",
    "IBody::get_IsTracked",
    "IBody::get_TrackingId",
    "IFaceFrameSource::OpenReader",
    "IFaceFrameSource::get_TrackingId",
    "IFaceFrameSource::put_TrackingId",
    "IFaceFrameReader::AcquireLatestFrame",
    "IFaceFrameReader::get_FaceFrameSource",
    "IFaceFrame::get_IsTrackingIdValid",
    "IFaceFrame::get_FaceFrameResult",
    "IFaceFrameResult::GetFacePointsInColorSpace",
    "IFaceFrameResult::get_FaceBoundingBoxInColorSpace",
    "IFaceFrameResult::get_FaceRotationQuaternion",
    "IFaceFrameResult::GetFaceProperties",
};

const char* const KIND_NAMES[KIND_COUNT] = {
    "IKinectSensor",    "IColorFrameSource", "IColorFrameReader",
    "IColorFrame",      "IFrameDescription", "IBodyFrameSource",
    "IBodyFrameReader", "IBodyFrame",        "IBody",
    "IFaceFrameSource", "IFaceFrameReader",  "IFaceFrame",
    "IFaceFrameResult",
};

}  // namespace

// No range check: op must be a declared enumerator. The text is static, so callers must not free
// it.
const char* opName(Op op) { return OP_NAMES[static_cast<std::size_t>(op)]; }

Op opFromName(const std::string& name) {
  for (std::size_t i = 0; i < OP_COUNT; ++i) {
    if (name == OP_NAMES[i]) return static_cast<Op>(i);
  }
  // parseFailure catches this and puts the message into a SceneError that names the offending
  // field.
  throw std::invalid_argument("unknown sensor operation \"" + name + "\"");
}

const char* kindName(Kind kind) { return KIND_NAMES[static_cast<std::size_t>(kind)]; }

Kind kindFromName(const std::string& name) {
  for (std::size_t i = 0; i < KIND_COUNT; ++i) {
    if (name == KIND_NAMES[i]) return static_cast<Kind>(i);
  }
  throw std::invalid_argument("unknown sensor object kind \"" + name + "\"");
}

}  // namespace KinectSim
