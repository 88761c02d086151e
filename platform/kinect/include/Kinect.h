// Sensor SDK interface on this platform: the sensor, its colour and body frame sources, readers and
// frames, with COM-style reference counting. Behind it runs the simulated sensor of this directory.
#ifndef KINECT_SIM_KINECT_H
#define KINECT_SIM_KINECT_H

#include <cstdint>

// ---- Base types of the Windows API that the SDK's signatures use ----
typedef int32_t HRESULT;  // 32 bits, as on Windows, so hexadecimal output shows the 32-bit pattern
typedef unsigned char BYTE;
typedef BYTE BOOLEAN;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef unsigned int UINT;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef uint64_t UINT64;

#ifndef S_OK
#define S_OK ((HRESULT)0x00000000L)
#endif
#ifndef S_FALSE
#define S_FALSE ((HRESULT)0x00000001L)
#endif
#ifndef E_NOTIMPL
#define E_NOTIMPL ((HRESULT)0x80004001L)
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#endif
#ifndef E_POINTER
#define E_POINTER ((HRESULT)0x80004003L)
#endif
#ifndef E_ABORT
#define E_ABORT ((HRESULT)0x80004004L)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005L)
#endif
#ifndef E_UNEXPECTED
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#endif
#ifndef E_PENDING
#define E_PENDING ((HRESULT)0x8000000AL)
#endif
#ifndef E_ACCESSDENIED
#define E_ACCESSDENIED ((HRESULT)0x80070005L)
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057L)
#endif

#ifndef SUCCEEDED
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif

// ---- Interface identity and the root interface ----
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID IID;
typedef const IID& REFIID;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// {00000000-0000-0000-C000-000000000046}
const IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Objects live as long as someone holds a reference; the last Release destroys them.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;  // destroyed through Release only
};

// ---- Values ----
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#ifndef BODY_COUNT
#define BODY_COUNT 6
#endif

enum ColorImageFormat : int {
  ColorImageFormat_None = 0,
  ColorImageFormat_Rgba = 1,
  ColorImageFormat_Yuv = 2,
  ColorImageFormat_Bgra = 3,
  ColorImageFormat_Bayer = 4,
  ColorImageFormat_Yuy2 = 5,
};

// 32-bit, as on Windows; values past Yes can come from a face result and are not undefined.
enum DetectionResult : int {
  DetectionResult_Unknown = 0,
  DetectionResult_No = 1,
  DetectionResult_Maybe = 2,
  DetectionResult_Yes = 3,
};

struct PointF {
  float X;
  float Y;
};

struct RectI {
  INT32 Left;
  INT32 Top;
  INT32 Right;
  INT32 Bottom;
};

struct Vector4 {
  float x;
  float y;
  float z;
  float w;
};

// ---- Interfaces ----
struct IKinectSensor;
struct IColorFrameSource;
struct IColorFrameReader;
struct IColorFrame;
struct IFrameDescription;
struct IBodyFrameSource;
struct IBodyFrameReader;
struct IBodyFrame;
struct IBody;

// Geometry of the frames of one image format.
struct IFrameDescription : public IUnknown {
  virtual HRESULT get_Width(int* width) = 0;
  virtual HRESULT get_Height(int* height) = 0;
  virtual HRESULT get_BytesPerPixel(unsigned int* bytesPerPixel) = 0;

 protected:
  ~IFrameDescription() = default;
};

// One colour image; copied out converted to the format asked for, rows without gaps.
struct IColorFrame : public IUnknown {
  virtual HRESULT CopyConvertedFrameDataToArray(UINT capacity, BYTE* frameData,
                                                ColorImageFormat colorFormat) = 0;

 protected:
  ~IColorFrame() = default;
};

// AcquireLatestFrame: S_OK with the newest frame, or E_PENDING when there is none newer than
// the last one this reader handed out.
struct IColorFrameReader : public IUnknown {
  virtual HRESULT AcquireLatestFrame(IColorFrame** colorFrame) = 0;

 protected:
  ~IColorFrameReader() = default;
};

struct IColorFrameSource : public IUnknown {
  virtual HRESULT OpenReader(IColorFrameReader** reader) = 0;
  virtual HRESULT CreateFrameDescription(ColorImageFormat format,
                                         IFrameDescription** frameDescription) = 0;

 protected:
  ~IColorFrameSource() = default;
};

// One tracked or untracked person slot of a body frame.
struct IBody : public IUnknown {
  virtual HRESULT get_IsTracked(BOOLEAN* tracked) = 0;
  virtual HRESULT get_TrackingId(UINT64* trackingId) = 0;

 protected:
  ~IBody() = default;
};

// GetAndRefreshBodyData fills BODY_COUNT holders: an empty holder receives a new body (one
// reference for the caller), a held body is refreshed in place.
struct IBodyFrame : public IUnknown {
  virtual HRESULT GetAndRefreshBodyData(UINT capacity, IBody** bodies) = 0;

 protected:
  ~IBodyFrame() = default;
};

struct IBodyFrameReader : public IUnknown {
  virtual HRESULT AcquireLatestFrame(IBodyFrame** bodyFrame) = 0;

 protected:
  ~IBodyFrameReader() = default;
};

struct IBodyFrameSource : public IUnknown {
  virtual HRESULT OpenReader(IBodyFrameReader** reader) = 0;

 protected:
  ~IBodyFrameSource() = default;
};

// The sensor delivers frames only while open.
struct IKinectSensor : public IUnknown {
  virtual HRESULT Open() = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT get_ColorFrameSource(IColorFrameSource** colorFrameSource) = 0;
  virtual HRESULT get_BodyFrameSource(IBodyFrameSource** bodyFrameSource) = 0;

 protected:
  ~IKinectSensor() = default;
};

// S_OK with the default sensor in *defaultKinectSensor, or S_OK and null when there is none.
HRESULT GetDefaultKinectSensor(IKinectSensor** defaultKinectSensor);

#endif  // KINECT_SIM_KINECT_H
