// The SDK's free functions: the default sensor and face frame sources.
#include <Kinect.Face.h>
#include <Kinect.h>

#include "FaceObjects.h"

using namespace KinectSim;

HRESULT GetDefaultKinectSensor(IKinectSensor** defaultKinectSensor) {
  // Cleared before perform, because an injected failure returns without running the body and the
  // caller must still see null.
  if (defaultKinectSensor != nullptr) *defaultKinectSensor = nullptr;
  return perform(Op::GetDefaultKinectSensor, [&] {
    if (defaultKinectSensor == nullptr) return E_POINTER;
    Simulator& sim = Simulator::instance();
    std::shared_ptr<Session> session = sim.session();
    if (!session->loadError.empty()) return E_FAIL;
    // A scene without a sensor is a success with a null pointer, so callers have to test both the
    // result and the pointer.
    if (!session->scene->sensor) return S_OK;
    // The simulator's pointer is not an owning one: the sensor's destructor clears it, so a later
    // call builds a new sensor.
    if (sim.defaultSensor == nullptr) sim.defaultSensor = new SimSensor(session);
    return handOut<IKinectSensor>(sim.defaultSensor, defaultKinectSensor);
  });
}

HRESULT CreateFaceFrameSource(IKinectSensor* sensor, const UINT64 initialTrackingId,
                              const DWORD initialFaceFrameFeatures,
                              IFaceFrameSource** faceFrameSource) {
  if (faceFrameSource != nullptr) *faceFrameSource = nullptr;
  return perform(Op::CreateFaceFrameSource, [&] {
    if (faceFrameSource == nullptr) return E_POINTER;
    SimSensor* simSensor = dynamic_cast<SimSensor*>(sensor);
    // A null sensor ends here too, since dynamic_cast of null gives null.
    if (simSensor == nullptr) return E_INVALIDARG;
    return handOut<IFaceFrameSource>(
        new SimFaceSource(simSensor, initialTrackingId, initialFaceFrameFeatures), faceFrameSource);
  });
}
