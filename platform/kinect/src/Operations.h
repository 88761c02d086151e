// Names of the SDK operations (for failure injection and call counts) and of the object kinds
// (for live-object counts).
#ifndef KINECT_SIM_OPERATIONS_H
#define KINECT_SIM_OPERATIONS_H

#include <cstddef>
#include <string>

namespace KinectSim {

// Values start at 0 without gaps because they index OP_NAMES; insert a new operation at the same
// position in both.
enum class Op {
  GetDefaultKinectSensor,
  CreateFaceFrameSource,
  SensorOpen,
  SensorClose,
  SensorGetColorFrameSource,
  SensorGetBodyFrameSource,
  ColorSourceOpenReader,
  ColorSourceCreateFrameDescription,
  DescriptionGetWidth,
  DescriptionGetHeight,
  DescriptionGetBytesPerPixel,
  ColorReaderAcquireLatestFrame,
  ColorFrameCopyConvertedFrameDataToArray,
  BodySourceOpenReader,
  BodyReaderAcquireLatestFrame,
  BodyFrameGetAndRefreshBodyData,
  BodyGetIsTracked,
  BodyGetTrackingId,
  FaceSourceOpenReader,
  FaceSourceGetTrackingId,
  FaceSourcePutTrackingId,
  FaceReaderAcquireLatestFrame,
  FaceReaderGetFaceFrameSource,
  FaceFrameGetIsTrackingIdValid,
  FaceFrameGetFaceFrameResult,
  FaceResultGetFacePointsInColorSpace,
  FaceResultGetFaceBoundingBoxInColorSpace,
  FaceResultGetFaceRotationQuaternion,
  FaceResultGetFaceProperties,
};
// Derived from the last enumerator, here 28 + 1 = 29. An operation appended after
// FaceResultGetFaceProperties must take its place in this expression, or the count and the name
// table stay one short.
const std::size_t OP_COUNT = static_cast<std::size_t>(Op::FaceResultGetFaceProperties) + 1;

// Serves as a template argument of ComObject as well as an index into KIND_NAMES, so the order
// here must match that table.
enum class Kind {
  KinectSensor,
  ColorFrameSource,
  ColorFrameReader,
  ColorFrame,
  FrameDescription,
  BodyFrameSource,
  BodyFrameReader,
  BodyFrame,
  Body,
  FaceFrameSource,
  FaceFrameReader,
  FaceFrame,
  FaceFrameResult,
};
// Follows the last enumerator in the same way as OP_COUNT: 12 + 1 = 13.
const std::size_t KIND_COUNT = static_cast<std::size_t>(Kind::FaceFrameResult) + 1;

// "IFrameDescription::get_Height", "GetDefaultKinectSensor", ...
const char* opName(Op op);
// Throws std::invalid_argument naming the unknown operation.
Op opFromName(const std::string& name);

const char* kindName(Kind kind);  // "IFaceFrameReader", ...
// Matches the whole text, case included, and throws std::invalid_argument for an unknown name.
Kind kindFromName(const std::string& name);

}  // namespace KinectSim

#endif  // KINECT_SIM_OPERATIONS_H
