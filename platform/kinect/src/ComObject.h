// Reference counting and live-object accounting shared by every simulated SDK object.
#ifndef KINECT_SIM_COM_OBJECT_H
#define KINECT_SIM_COM_OBJECT_H

#include <atomic>

#include "Simulator.h"

namespace KinectSim {

// Starts without references: the first is taken by whoever the object is handed out to.
template <class Interface, Kind K>
class ComObject : public Interface {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (riid != IID_IUnknown) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<IUnknown*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() { ++Simulator::instance().live(K); }
  virtual ~ComObject() { --Simulator::instance().live(K); }

 private:
  std::atomic<ULONG> references_{0};
};

// Puts an object into an out-parameter with one reference for the caller.
template <class Interface>
HRESULT handOut(Interface* object, Interface** out) {
  object->AddRef();
  *out = object;
  return S_OK;
}

}  // namespace KinectSim

#endif  // KINECT_SIM_COM_OBJECT_H
