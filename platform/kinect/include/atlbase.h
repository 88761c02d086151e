// CComPtr: holds one reference to a COM-style interface and releases it when emptied or destroyed.
#ifndef KINECT_SIM_ATLBASE_H
#define KINECT_SIM_ATLBASE_H

#include <cassert>
#include <memory>

template <class T>
class CComPtr {
 public:
  CComPtr() noexcept : p(nullptr) {}
  CComPtr(T* lp) noexcept : p(lp) {  // NOLINT: implicit like ATL
    if (p != nullptr) p->AddRef();
  }
  CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
  CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
  ~CComPtr() {
    if (p != nullptr) p->Release();
  }

  // The new interface is referenced before the old one is let go, so self-assignment is safe.
  T* operator=(T* lp) noexcept {
    if (lp != nullptr) lp->AddRef();
    T* old = p;
    p = lp;
    if (old != nullptr) old->Release();
    return p;
  }
  T* operator=(const CComPtr& other) noexcept { return *this = other.p; }
  T* operator=(CComPtr&& other) noexcept {
    if (this != std::addressof(other)) {
      T* old = p;
      p = other.p;
      other.p = nullptr;
      if (old != nullptr) old->Release();
    }
    return p;
  }

  // Drops the reference held (if any) and leaves the holder empty.
  void Release() noexcept {
    T* old = p;
    if (old != nullptr) {
      p = nullptr;
      old->Release();
    }
  }

  operator T*() const noexcept { return p; }  // NOLINT: implicit like ATL
  T& operator*() const {
    assert(p != nullptr);
    return *p;
  }
  T* operator->() const {
    assert(p != nullptr);
    return p;
  }
  // For out-parameters: the holder must be empty, or the interface it holds would leak.
  T** operator&() {
    assert(p == nullptr);
    return &p;
  }

  bool operator!() const noexcept { return p == nullptr; }
  bool operator==(T* other) const noexcept { return p == other; }
  bool operator!=(T* other) const noexcept { return p != other; }

  T* p;  // public, as code written for ATL may read it directly
};

#endif  // KINECT_SIM_ATLBASE_H
