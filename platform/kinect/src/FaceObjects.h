// The simulated face frame sources, readers, frames and results.
#ifndef KINECT_SIM_FACE_OBJECTS_H
#define KINECT_SIM_FACE_OBJECTS_H

#include "SensorObjects.h"

namespace KinectSim {

// The snapshot is copied in at construction and there is no setter, so a result stays tied to one
// moment and does not depend on the lifetime of the FaceSnapshot it was built from.
class SimFaceResult : public ComObject<IFaceFrameResult, Kind::FaceFrameResult> {
 public:
  explicit SimFaceResult(const FaceSnapshot& face) : face_(face) {}

  HRESULT GetFacePointsInColorSpace(UINT capacity, PointF* facePoints) override;
  HRESULT get_FaceBoundingBoxInColorSpace(RectI* faceBoundingBox) override;
  HRESULT get_FaceRotationQuaternion(Vector4* faceRotationQuaternion) override;
  HRESULT GetFaceProperties(UINT capacity, DetectionResult* faceProperties) override;

 private:
  FaceSnapshot face_;
};

// Pairs the id flag with an optional result, both fixed at construction. The smart pointer holds a
// reference on the result, so it lives at least as long as the frame.
class SimFaceFrame : public ComObject<IFaceFrame, Kind::FaceFrame> {
 public:
  SimFaceFrame(bool trackingIdValid, SimFaceResult* result)
      : trackingIdValid_(trackingIdValid), result_(result) {}

  HRESULT get_IsTrackingIdValid(BOOLEAN* isTrackingIdValid) override;
  HRESULT get_FaceFrameResult(IFaceFrameResult** faceFrameResult) override;

 private:
  bool trackingIdValid_;
  CComPtr<SimFaceResult> result_;  // null: no face seen
};

// Middle link of the ownership chain: a reader holds its source and the source holds the sensor,
// so an open reader keeps both alive.
class SimFaceSource : public ComObject<IFaceFrameSource, Kind::FaceFrameSource> {
 public:
  SimFaceSource(SimSensor* sensor, UINT64 trackingId, DWORD features)
      : sensor_(sensor), trackingId_(trackingId), features_(features) {}

  HRESULT OpenReader(IFaceFrameReader** reader) override;
  HRESULT get_TrackingId(UINT64* trackingId) override;
  HRESULT put_TrackingId(UINT64 trackingId) override;

  // Borrowed pointer without an added reference; it is good only while this source, or another
  // owner, holds the sensor.
  SimSensor* sensor() const { return sensor_; }
  UINT64 trackingId() const { return trackingId_; }
  DWORD features() const { return features_; }

 private:
  CComPtr<SimSensor> sensor_;
  UINT64 trackingId_;
  DWORD features_;  // recorded for tests; every feature is simulated whatever was asked
};

// Delivers a face frame per sensor frame once its source follows a tracking id.
class SimFaceReader : public ComObject<IFaceFrameReader, Kind::FaceFrameReader> {
 public:
  explicit SimFaceReader(SimFaceSource* source);

  HRESULT AcquireLatestFrame(IFaceFrame** faceFrame) override;
  HRESULT get_FaceFrameSource(IFaceFrameSource** faceFrameSource) override;

 private:
  CComPtr<SimFaceSource> source_;
  // Kept per reader rather than in the source, so readers opened on the same source do not share
  // it.
  long long lastSeen_;
};

}  // namespace KinectSim

#endif  // KINECT_SIM_FACE_OBJECTS_H
