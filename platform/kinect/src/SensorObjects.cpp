/*
 * Implements the objects a client walks through to get pixels and bodies: sensor, source, reader
 * and frame. Their interface methods run inside perform, which holds the simulator's lock, counts
 * the call and may inject a result; methods that hand out a source, reader, frame or description
 * null the out-pointer first. Readers ask SimSensor::newFrame for a frame index and remember the
 * last one they took. Frames store only that index and the session, and produce their data when
 * asked. A reader gets nothing unless the sensor is open and its session still delivers.
 */
#include "SensorObjects.h"

namespace KinectSim {

SimSensor::~SimSensor() {
  Simulator& sim = Simulator::instance();
  std::lock_guard<std::recursive_mutex> guard(sim.lock());
  // After a new scene is loaded, the simulator may already point to a newer sensor, which an older
  // one must not clear as it dies.
  if (sim.defaultSensor == this) sim.defaultSensor = nullptr;
}

HRESULT SimSensor::Open() {
  return perform(Op::SensorOpen, [&] {
    // Opening an open sensor again keeps openedAt_; moving it forward would withhold a frame that
    // readers could still take.
    if (!open_) {
      open_ = true;
      openedAt_ = session_->newestFrame();
    }
    return S_OK;
  });
}

HRESULT SimSensor::Close() {
  return perform(Op::SensorClose, [&] {
    // Readers survive a close and report E_PENDING until the sensor is opened again, which also
    // sets a new openedAt_.
    open_ = false;
    return S_OK;
  });
}

HRESULT SimSensor::get_ColorFrameSource(IColorFrameSource** colorFrameSource) {
  if (colorFrameSource != nullptr) *colorFrameSource = nullptr;
  return perform(Op::SensorGetColorFrameSource, [&] {
    if (colorFrameSource == nullptr) return E_POINTER;
    return handOut<IColorFrameSource>(new SimColorSource(this), colorFrameSource);
  });
}

HRESULT SimSensor::get_BodyFrameSource(IBodyFrameSource** bodyFrameSource) {
  if (bodyFrameSource != nullptr) *bodyFrameSource = nullptr;
  return perform(Op::SensorGetBodyFrameSource, [&] {
    if (bodyFrameSource == nullptr) return E_POINTER;
    return handOut<IBodyFrameSource>(new SimBodySource(this), bodyFrameSource);
  });
}

bool SimSensor::newFrame(long long lastSeen, long long* frame) const {
  const long long newest = session_->newestFrame();
  // Both limits are exclusive. With lastSeen 3 and openedAt_ 5, a newest frame of 5 is refused; if
  // the newest is 7, frame 7 is given and 6 is skipped. On false, *frame is left untouched.
  if (!open_ || !session_->delivers() || newest <= lastSeen || newest <= openedAt_) return false;
  *frame = newest;
  return true;
}

HRESULT SimFrameDescription::get_Width(int* width) {
  return perform(Op::DescriptionGetWidth, [&] {
    if (width == nullptr) return E_POINTER;
    *width = width_;
    return S_OK;
  });
}

HRESULT SimFrameDescription::get_Height(int* height) {
  return perform(Op::DescriptionGetHeight, [&] {
    if (height == nullptr) return E_POINTER;
    *height = height_;
    return S_OK;
  });
}

HRESULT SimFrameDescription::get_BytesPerPixel(unsigned int* bytesPerPixel) {
  return perform(Op::DescriptionGetBytesPerPixel, [&] {
    if (bytesPerPixel == nullptr) return E_POINTER;
    *bytesPerPixel = bytesPerPixel_;
    return S_OK;
  });
}

HRESULT SimColorFrame::CopyConvertedFrameDataToArray(UINT capacity, BYTE* frameData,
                                                     ColorImageFormat colorFormat) {
  return perform(Op::ColorFrameCopyConvertedFrameDataToArray, [&] {
    if (frameData == nullptr) return E_POINTER;
    if (colorFormat != ColorImageFormat_Bgra) return E_NOTIMPL;  // the only conversion simulated
    const Scene& scene = *session_->scene;
    // The cast comes first so that the whole product is computed as size_t and not as int. A 1920
    // by 1080 picture needs 1920 * 1080 * 4 = 8294400 bytes.
    const std::size_t needed = static_cast<std::size_t>(scene.color.width) * scene.color.height * 4;
    if (capacity < needed) return E_INVALIDARG;
    // The picture exists here because it is built for scenes that deliver, and AcquireLatestFrame
    // makes a frame only after newFrame has checked that. Passing frame_ ties the output to this
    // frame, even if newer ones have come since.
    session_->picture->render(scene, frame_, frameData);
    return S_OK;
  });
}

// Starts at the newest frame, so a frame that was already there when the reader was opened is not
// delivered to it.
SimColorReader::SimColorReader(SimColorSource* source)
    : source_(source), lastSeen_(source->sensor()->session()->newestFrame()) {}

HRESULT SimColorReader::AcquireLatestFrame(IColorFrame** colorFrame) {
  if (colorFrame != nullptr) *colorFrame = nullptr;
  return perform(Op::ColorReaderAcquireLatestFrame, [&] {
    if (colorFrame == nullptr) return E_POINTER;
    long long frame = 0;
    const SimSensor& sensor = *source_->sensor();
    if (!sensor.newFrame(lastSeen_, &frame)) return E_PENDING;
    // Each reader gets a frame at most once. After steps to 0, 1 and 2, the first call yields
    // frame 2 and the next one E_PENDING; 0 and 1 are lost to this reader.
    lastSeen_ = frame;
    return handOut<IColorFrame>(new SimColorFrame(sensor.session(), frame), colorFrame);
  });
}

HRESULT SimColorSource::OpenReader(IColorFrameReader** reader) {
  if (reader != nullptr) *reader = nullptr;
  return perform(Op::ColorSourceOpenReader, [&] {
    if (reader == nullptr) return E_POINTER;
    return handOut<IColorFrameReader>(new SimColorReader(this), reader);
  });
}

HRESULT SimColorSource::CreateFrameDescription(ColorImageFormat format,
                                               IFrameDescription** frameDescription) {
  if (frameDescription != nullptr) *frameDescription = nullptr;
  return perform(Op::ColorSourceCreateFrameDescription, [&] {
    if (frameDescription == nullptr) return E_POINTER;
    if (format != ColorImageFormat_Bgra) return E_NOTIMPL;
    const ColorSettings& color = sensor_->session()->scene->color;
    const unsigned int bytesPerPixel = 4;
    return handOut<IFrameDescription>(
        new SimFrameDescription(color.width, color.height, bytesPerPixel), frameDescription);
  });
}

HRESULT SimBody::get_IsTracked(BOOLEAN* tracked) {
  return perform(Op::BodyGetIsTracked, [&] {
    if (tracked == nullptr) return E_POINTER;
    *tracked = tracked_ ? TRUE : FALSE;
    return S_OK;
  });
}

HRESULT SimBody::get_TrackingId(UINT64* trackingId) {
  return perform(Op::BodyGetTrackingId, [&] {
    if (trackingId == nullptr) return E_POINTER;
    *trackingId = trackingId_;
    return S_OK;
  });
}

void SimBody::refresh(const Body* body) {
  tracked_ = body != nullptr;
  // The id falls back to 0, so a reused body does not keep the id of whoever was in the slot
  // before.
  trackingId_ = body != nullptr ? body->trackingId : 0;
}

HRESULT SimBodyFrame::GetAndRefreshBodyData(UINT capacity, IBody** bodies) {
  return perform(Op::BodyFrameGetAndRefreshBodyData, [&] {
    if (bodies == nullptr) return E_POINTER;
    if (capacity < BODY_COUNT) return E_INVALIDARG;
    // Checks all slots before changing the first, so a foreign body in a late slot leaves the
    // array as it was. It also makes the static_cast below valid.
    for (int i = 0; i < BODY_COUNT; ++i) {
      if (bodies[i] != nullptr && dynamic_cast<SimBody*>(bodies[i]) == nullptr) return E_INVALIDARG;
    }
    const Scene& scene = *session_->scene;
    // Uses the frame's own time, so a frame that is held for a while still reports the bodies of
    // its moment.
    const double t = scene.timeOf(frame_);
    for (int i = 0; i < BODY_COUNT; ++i) {
      // Only empty slots get a new body. Existing ones are updated in place, so a pointer the
      // caller kept from an earlier frame shows the new values.
      if (bodies[i] == nullptr) handOut<IBody>(new SimBody(), &bodies[i]);
      static_cast<SimBody*>(bodies[i])->refresh(scene.bodyInSlot(i, t));
    }
    return S_OK;
  });
}

SimBodyReader::SimBodyReader(SimBodySource* source)
    : source_(source), lastSeen_(source->sensor()->session()->newestFrame()) {}

HRESULT SimBodyReader::AcquireLatestFrame(IBodyFrame** bodyFrame) {
  if (bodyFrame != nullptr) *bodyFrame = nullptr;
  return perform(Op::BodyReaderAcquireLatestFrame, [&] {
    if (bodyFrame == nullptr) return E_POINTER;
    long long frame = 0;
    const SimSensor& sensor = *source_->sensor();
    if (!sensor.newFrame(lastSeen_, &frame)) return E_PENDING;
    // Kept apart from the colour reader's position: taking frame 5 there does not use it up here.
    lastSeen_ = frame;
    return handOut<IBodyFrame>(new SimBodyFrame(sensor.session(), frame), bodyFrame);
  });
}

HRESULT SimBodySource::OpenReader(IBodyFrameReader** reader) {
  if (reader != nullptr) *reader = nullptr;
  return perform(Op::BodySourceOpenReader, [&] {
    if (reader == nullptr) return E_POINTER;
    return handOut<IBodyFrameReader>(new SimBodyReader(this), reader);
  });
}

}  // namespace KinectSim
