/*
 * Serves face data from a simulated scene through the SDK's face interfaces. A source holds the
 * tracking id to follow and opens readers; a reader looks up that body in the scene at the time of
 * a new frame and packs what it finds into a frame, with a result if there is a face. The result's
 * getters then copy from that snapshot, so they do not change as the scene moves on. Each method
 * runs its body through perform under its own Op, and objects are passed out with a reference for
 * the caller.
 */
#include "FaceObjects.h"

namespace KinectSim {

HRESULT SimFaceResult::GetFacePointsInColorSpace(UINT capacity, PointF* facePoints) {
  // Needs room for all five points: a capacity of 4 is refused with nothing written, and with a
  // larger one only the first five entries are filled.
  return perform(Op::FaceResultGetFacePointsInColorSpace, [&] {
    if (facePoints == nullptr) return E_POINTER;
    if (capacity < FacePointType_Count) return E_INVALIDARG;
    for (int i = 0; i < FacePointType_Count; ++i) facePoints[i] = face_.points[i];
    return S_OK;
  });
}

HRESULT SimFaceResult::get_FaceBoundingBoxInColorSpace(RectI* faceBoundingBox) {
  return perform(Op::FaceResultGetFaceBoundingBoxInColorSpace, [&] {
    if (faceBoundingBox == nullptr) return E_POINTER;
    *faceBoundingBox = face_.box;
    return S_OK;
  });
}

HRESULT SimFaceResult::get_FaceRotationQuaternion(Vector4* faceRotationQuaternion) {
  return perform(Op::FaceResultGetFaceRotationQuaternion, [&] {
    if (faceRotationQuaternion == nullptr) return E_POINTER;
    *faceRotationQuaternion = face_.rotation;
    return S_OK;
  });
}

HRESULT SimFaceResult::GetFaceProperties(UINT capacity, DetectionResult* faceProperties) {
  return perform(Op::FaceResultGetFaceProperties, [&] {
    if (faceProperties == nullptr) return E_POINTER;
    if (capacity < FaceProperty_Count) return E_INVALIDARG;
    for (int i = 0; i < FaceProperty_Count; ++i) faceProperties[i] = face_.properties[i];
    return S_OK;
  });
}

HRESULT SimFaceFrame::get_IsTrackingIdValid(BOOLEAN* isTrackingIdValid) {
  return perform(Op::FaceFrameGetIsTrackingIdValid, [&] {
    if (isTrackingIdValid == nullptr) return E_POINTER;
    *isTrackingIdValid = trackingIdValid_ ? TRUE : FALSE;
    return S_OK;
  });
}

HRESULT SimFaceFrame::get_FaceFrameResult(IFaceFrameResult** faceFrameResult) {
  // Cleared before perform, so the caller finds null whenever no result is handed out, whatever is
  // returned.
  if (faceFrameResult != nullptr) *faceFrameResult = nullptr;
  return perform(Op::FaceFrameGetFaceFrameResult, [&] {
    if (faceFrameResult == nullptr) return E_POINTER;
    // A missing result is not an error: the caller gets S_OK and must check the pointer for null.
    if (result_ == nullptr) return S_OK;
    return handOut<IFaceFrameResult>(result_, faceFrameResult);
  });
}

HRESULT SimFaceSource::OpenReader(IFaceFrameReader** reader) {
  if (reader != nullptr) *reader = nullptr;
  return perform(Op::FaceSourceOpenReader, [&] {
    if (reader == nullptr) return E_POINTER;
    // A new reader has no references, and handOut adds the first, which belongs to the caller.
    return handOut<IFaceFrameReader>(new SimFaceReader(this), reader);
  });
}

HRESULT SimFaceSource::get_TrackingId(UINT64* trackingId) {
  return perform(Op::FaceSourceGetTrackingId, [&] {
    if (trackingId == nullptr) return E_POINTER;
    *trackingId = trackingId_;
    return S_OK;
  });
}

HRESULT SimFaceSource::put_TrackingId(UINT64 trackingId) {
  return perform(Op::FaceSourcePutTrackingId, [&] {
    // Readers already open follow the new id from their next acquire, because they ask the source
    // each time.
    trackingId_ = trackingId;
    return S_OK;
  });
}

// Starting from the newest frame means that a reader delivers only frames made after it was
// opened.
SimFaceReader::SimFaceReader(SimFaceSource* source)
    : source_(source), lastSeen_(source->sensor()->session()->newestFrame()) {}

HRESULT SimFaceReader::AcquireLatestFrame(IFaceFrame** faceFrame) {
  if (faceFrame != nullptr) *faceFrame = nullptr;
  return perform(Op::FaceReaderAcquireLatestFrame, [&] {
    if (faceFrame == nullptr) return E_POINTER;
    long long frame = 0;
    const UINT64 id = source_->trackingId();
    // With id 0 the sensor is not asked and lastSeen_ stays as it was, so waiting without a body
    // uses up no frame.
    if (id == 0 || !source_->sensor()->newFrame(lastSeen_, &frame)) return E_PENDING;
    lastSeen_ = frame;
    const Scene& scene = *source_->sensor()->session()->scene;
    const double t = scene.timeOf(frame);
    const Body* body = scene.trackedBody(id, t);
    // No body gives an invalid id and no result; a body without a face gives a valid id and no
    // result.
    SimFaceResult* result =
        body != nullptr && body->face ? new SimFaceResult(snapshotOf(*body->face, t)) : nullptr;
    return handOut<IFaceFrame>(new SimFaceFrame(body != nullptr, result), faceFrame);
  });
}

HRESULT SimFaceReader::get_FaceFrameSource(IFaceFrameSource** faceFrameSource) {
  if (faceFrameSource != nullptr) *faceFrameSource = nullptr;
  return perform(Op::FaceReaderGetFaceFrameSource, [&] {
    if (faceFrameSource == nullptr) return E_POINTER;
    return handOut<IFaceFrameSource>(source_, faceFrameSource);
  });
}

}  // namespace KinectSim
