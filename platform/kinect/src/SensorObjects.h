// The simulated sensor with its colour and body frame sources, readers and frames.
#ifndef KINECT_SIM_SENSOR_OBJECTS_H
#define KINECT_SIM_SENSOR_OBJECTS_H

#include <atlbase.h>

#include "ComObject.h"

namespace KinectSim {

// The root of the object chain. It decides through newFrame which frames readers may see, and
// stays bound to the session it was made in.
class SimSensor : public ComObject<IKinectSensor, Kind::KinectSensor> {
 public:
  explicit SimSensor(std::shared_ptr<Session> session) : session_(std::move(session)) {}
  ~SimSensor() override;

  HRESULT Open() override;
  HRESULT Close() override;
  HRESULT get_ColorFrameSource(IColorFrameSource** colorFrameSource) override;
  HRESULT get_BodyFrameSource(IBodyFrameSource** bodyFrameSource) override;

  const std::shared_ptr<Session>& session() const { return session_; }
  // Under the lock: the newest frame, if it is newer than `lastSeen` and came while the sensor
  // was open.
  bool newFrame(long long lastSeen, long long* frame) const;

 private:
  // Never replaced during the sensor's life. When another scene is loaded this session is retired,
  // and delivery through this sensor ends for good, even if it is opened again.
  std::shared_ptr<Session> session_;
  bool open_ = false;
  long long openedAt_ = -1;  // newest frame when Open was called
};

// Holds plain copies of the numbers it was made with, so it depends on neither the sensor nor the
// session afterwards.
class SimFrameDescription : public ComObject<IFrameDescription, Kind::FrameDescription> {
 public:
  SimFrameDescription(int width, int height, unsigned int bytesPerPixel)
      : width_(width), height_(height), bytesPerPixel_(bytesPerPixel) {}

  HRESULT get_Width(int* width) override;
  HRESULT get_Height(int* height) override;
  HRESULT get_BytesPerPixel(unsigned int* bytesPerPixel) override;

 private:
  int width_;
  int height_;
  unsigned int bytesPerPixel_;
};

// Stores no pixels: they are rendered at each copy from the session's scene and the frame index.
// It shares ownership of the session, so it can outlive the reader, the source and the sensor.
class SimColorFrame : public ComObject<IColorFrame, Kind::ColorFrame> {
 public:
  SimColorFrame(std::shared_ptr<Session> session, long long frame)
      : session_(std::move(session)), frame_(frame) {}

  HRESULT CopyConvertedFrameDataToArray(UINT capacity, BYTE* frameData,
                                        ColorImageFormat colorFormat) override;

 private:
  std::shared_ptr<Session> session_;
  long long frame_;
};

// Passes the sensor on to its readers. CreateFrameDescription needs only the scene's settings, so
// it works while the sensor is closed.
class SimColorSource : public ComObject<IColorFrameSource, Kind::ColorFrameSource> {
 public:
  explicit SimColorSource(SimSensor* sensor) : sensor_(sensor) {}
  HRESULT OpenReader(IColorFrameReader** reader) override;
  HRESULT CreateFrameDescription(ColorImageFormat format,
                                 IFrameDescription** frameDescription) override;

  SimSensor* sensor() const { return sensor_; }

 private:
  // An owning reference. The sensor holds none to its sources, so no reference cycle arises.
  CComPtr<SimSensor> sensor_;
};

// Keeps its source, and through it the sensor, alive.
class SimColorReader : public ComObject<IColorFrameReader, Kind::ColorFrameReader> {
 public:
  explicit SimColorReader(SimColorSource* source);
  HRESULT AcquireLatestFrame(IColorFrame** colorFrame) override;

 private:
  CComPtr<SimColorSource> source_;
  // Index of the last frame handed out, or the newest one when the reader was made; -1 if there
  // was none yet.
  long long lastSeen_;
};

// One body slot as of its last refresh. It has no link to a frame or session, so its values stand
// still until a body frame refreshes it again.
class SimBody : public ComObject<IBody, Kind::Body> {
 public:
  HRESULT get_IsTracked(BOOLEAN* tracked) override;
  HRESULT get_TrackingId(UINT64* trackingId) override;

  void refresh(const Body* body);  // null: the slot is not tracked

 private:
  bool tracked_ = false;
  UINT64 trackingId_ = 0;
};

// Looks up the bodies in the scene when asked, at the time of its own index, and writes them into
// the caller's array of BODY_COUNT slots.
class SimBodyFrame : public ComObject<IBodyFrame, Kind::BodyFrame> {
 public:
  SimBodyFrame(std::shared_ptr<Session> session, long long frame)
      : session_(std::move(session)), frame_(frame) {}
  HRESULT GetAndRefreshBodyData(UINT capacity, IBody** bodies) override;

 private:
  std::shared_ptr<Session> session_;
  long long frame_;
};

// The body counterpart of SimColorSource; each OpenReader call makes a separate reader with its
// own position.
class SimBodySource : public ComObject<IBodyFrameSource, Kind::BodyFrameSource> {
 public:
  explicit SimBodySource(SimSensor* sensor) : sensor_(sensor) {}
  HRESULT OpenReader(IBodyFrameReader** reader) override;

  SimSensor* sensor() const { return sensor_; }

 private:
  CComPtr<SimSensor> sensor_;
};

// Keeps its source, and through it the sensor, alive.
class SimBodyReader : public ComObject<IBodyFrameReader, Kind::BodyFrameReader> {
 public:
  explicit SimBodyReader(SimBodySource* source);
  HRESULT AcquireLatestFrame(IBodyFrame** bodyFrame) override;

 private:
  CComPtr<SimBodySource> source_;
  // Must only move forward: newFrame treats an index at or below it as already seen.
  long long lastSeen_;
};

}  // namespace KinectSim

#endif  // KINECT_SIM_SENSOR_OBJECTS_H
