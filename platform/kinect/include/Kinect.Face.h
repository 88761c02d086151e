// Face extension of the sensor SDK: face frame sources that follow one body by its tracking id,
// their readers, frames and per-face results (points, box, rotation, properties).
#ifndef KINECT_SIM_KINECT_FACE_H
#define KINECT_SIM_KINECT_FACE_H

#include <Kinect.h>

enum FacePointType : int {
  FacePointType_None = -1,
  FacePointType_EyeLeft = 0,
  FacePointType_EyeRight = 1,
  FacePointType_Nose = 2,
  FacePointType_MouthCornerLeft = 3,
  FacePointType_MouthCornerRight = 4,
  FacePointType_Count = 5,
};

enum FaceProperty : int {
  FaceProperty_Happy = 0,
  FaceProperty_Engaged = 1,
  FaceProperty_WearingGlasses = 2,
  FaceProperty_LeftEyeClosed = 3,
  FaceProperty_RightEyeClosed = 4,
  FaceProperty_MouthOpen = 5,
  FaceProperty_MouthMoved = 6,
  FaceProperty_LookingAway = 7,
  FaceProperty_Count = 8,
};

// Bits of the features a face source is asked to compute.
enum FaceFrameFeatures : int {
  FaceFrameFeatures_None = 0x00000000,
  FaceFrameFeatures_BoundingBoxInInfraredSpace = 0x00000001,
  FaceFrameFeatures_PointsInInfraredSpace = 0x00000002,
  FaceFrameFeatures_BoundingBoxInColorSpace = 0x00000004,
  FaceFrameFeatures_PointsInColorSpace = 0x00000008,
  FaceFrameFeatures_RotationOrientation = 0x00000010,
  FaceFrameFeatures_Happy = 0x00000020,
  FaceFrameFeatures_RightEyeClosed = 0x00000040,
  FaceFrameFeatures_LeftEyeClosed = 0x00000080,
  FaceFrameFeatures_MouthOpen = 0x00000100,
  FaceFrameFeatures_MouthMoved = 0x00000200,
  FaceFrameFeatures_LookingAway = 0x00000400,
  FaceFrameFeatures_Glasses = 0x00000800,
  FaceFrameFeatures_FaceEngagement = 0x00001000,
};

struct IFaceFrameSource;
struct IFaceFrameReader;
struct IFaceFrame;
struct IFaceFrameResult;

// What was measured of one face in one frame. Points and box are in colour-image pixels.
struct IFaceFrameResult : public IUnknown {
  virtual HRESULT GetFacePointsInColorSpace(UINT capacity, PointF* facePoints) = 0;
  virtual HRESULT get_FaceBoundingBoxInColorSpace(RectI* faceBoundingBox) = 0;
  virtual HRESULT get_FaceRotationQuaternion(Vector4* faceRotationQuaternion) = 0;
  virtual HRESULT GetFaceProperties(UINT capacity, DetectionResult* faceProperties) = 0;

 protected:
  ~IFaceFrameResult() = default;
};

// IsTrackingIdValid is false once the followed body is no longer tracked; the result may be
// null while the id is valid (no face seen).
struct IFaceFrame : public IUnknown {
  virtual HRESULT get_IsTrackingIdValid(BOOLEAN* isTrackingIdValid) = 0;
  virtual HRESULT get_FaceFrameResult(IFaceFrameResult** faceFrameResult) = 0;

 protected:
  ~IFaceFrame() = default;
};

struct IFaceFrameReader : public IUnknown {
  virtual HRESULT AcquireLatestFrame(IFaceFrame** faceFrame) = 0;
  virtual HRESULT get_FaceFrameSource(IFaceFrameSource** faceFrameSource) = 0;

 protected:
  ~IFaceFrameReader() = default;
};

// Follows the face of the body whose tracking id it was given last; id 0 follows nobody.
struct IFaceFrameSource : public IUnknown {
  virtual HRESULT OpenReader(IFaceFrameReader** reader) = 0;
  virtual HRESULT get_TrackingId(UINT64* trackingId) = 0;
  virtual HRESULT put_TrackingId(UINT64 trackingId) = 0;

 protected:
  ~IFaceFrameSource() = default;
};

HRESULT CreateFaceFrameSource(IKinectSensor* sensor, const UINT64 initialTrackingId,
                              const DWORD initialFaceFrameFeatures,
                              IFaceFrameSource** faceFrameSource);

#endif  // KINECT_SIM_KINECT_FACE_H
