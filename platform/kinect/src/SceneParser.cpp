// Scene file of the simulated sensor, named by the environment variable KINECT_SIM_SCENE (or
// loaded by a test): one JSON object. Every key is optional; unknown keys are refused, so that a
// misspelt key is not silently ignored. Without a scene the sensor opens and never delivers a
// frame; a scene that cannot be loaded makes GetDefaultKinectSensor fail with E_FAIL after one
// line on standard error.
//
// {
//   "sensor": true,   false: GetDefaultKinectSensor succeeds and hands out no sensor
//   "rate": 30,       frames per second, more than 0 and at most 1000
//   "loop": 12.5,     seconds; scene time starts over after this long (default: never)
//   "color": {
//     "width": 1920, "height": 1080,  size of every colour frame in pixels (BGRA, 4 bytes a pixel)
//     "image": "room.png",   one picture for every frame, scaled to the size, or
//     "video": "walk.avi"    video frame n for sensor frame n, from the start again at its end;
//                            relative paths are taken from the scene file's directory;
//                            neither: a synthetic picture, a grey gradient with a light disc in
//                            the box of every face in view
//   },
//   "bodies": [ {
//     "index": 2,            body slot 0 to 5 in the body frame (required)
//     "trackingId": 1001,    unsigned 64-bit, nonzero, one per body (required)
//     "tracked": [[0, 4.5], [6, null]],
//                            time ranges [start, end) in seconds, null end: for ever; default:
//                            tracked all the time; bodies sharing a slot must not be tracked at
//                            the same time
//     "face": {              absent: the body's face frames carry no face result
//       "rotation": [{"t": 0}, {"t": 2, "yaw": 30}, {"t": 3, "pitch": -10, "roll": 5}],
//                            keyframes: t in seconds (increasing), pitch, yaw, roll in degrees
//                            (a missing angle is 0); linear in between, the first held before and
//                            the last after; |yaw| < 90, |pitch| and |roll| <= 180
//       "box": [860, 440, 1060, 640],
//                            left, top, right, bottom in colour pixels; default: a square a fifth
//                            of the frame height, centred
//       "points": [[x, y], ...],
//                            five points: left eye, right eye, nose, left and right mouth corner;
//                            default: placed inside the box
//       "properties": {"happy": "yes", "engaged": "maybe", "wearingGlasses": "no",
//                      "leftEyeClosed": ..., "rightEyeClosed": ..., "mouthOpen": ...,
//                      "mouthMoved": ..., "lookingAway": ...}
//                            "unknown", "no", "maybe", "yes" or an integer reported as it is;
//                            default "no"
//     }
//   } ],
//   "failures": [ {"operation": "IBodyFrame::GetAndRefreshBodyData", "result": "E_FAIL",
//                  "frame": 12, "count": 1, "skip": 3} ]
//       operation: "GetDefaultKinectSensor", "CreateFaceFrameSource" or "<Interface>::<method>";
//       result: a name (S_OK, S_FALSE, E_PENDING, E_FAIL, E_INVALIDARG, E_POINTER, E_NOTIMPL,
//       E_NOINTERFACE, E_ABORT, E_UNEXPECTED, E_ACCESSDENIED, E_OUTOFMEMORY), a "0x..." text or
//       an integer; frame: the newest frame when the call is made (-1: before the first),
//       default any; count: how many calls fail, default every one; skip: how many matching
//       calls go through before the first failure, default 0.
// }
//
// Frame n shows the scene at time n / rate seconds (taken modulo the loop). In real time it
// comes (n + 1) / rate seconds after the scene was loaded; under stepped timing with step n + 1.
#include <KinectSim/Testing.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "Operations.h"
#include "Scene.h"

namespace KinectSim {
namespace {

using nlohmann::json;

const double MAX_RATE = 1000.0;          // [frames/s]
const double MAX_YAW = 90.0;             // [deg], excluded: asin cannot tell yaw beyond it
const double MAX_PITCH_OR_ROLL = 180.0;  // [deg]

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw SceneError(where + ": " + what);
}

void refuseUnknownKeys(const json& object, const std::string& where,
                       std::initializer_list<const char*> known) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool found = false;
    for (const char* key : known) found = found || it.key() == key;
    if (!found) fail(where, "unknown key \"" + it.key() + "\"");
  }
}

const json& objectAt(const json& value, const std::string& where) {
  if (!value.is_object()) fail(where, "expected an object");
  return value;
}

const json& arrayAt(const json& value, const std::string& where) {
  if (!value.is_array()) fail(where, "expected an array");
  return value;
}

double numberAt(const json& value, const std::string& where) {
  if (!value.is_number()) fail(where, "expected a number");
  return value.get<double>();
}

long long integerAt(const json& value, const std::string& where) {
  if (!value.is_number_integer()) fail(where, "expected an integer");
  if (value.is_number_unsigned() &&
      value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<long long>::max())) {
    fail(where, "integer out of range");
  }
  return value.get<long long>();
}

bool booleanAt(const json& value, const std::string& where) {
  if (!value.is_boolean()) fail(where, "expected true or false");
  return value.get<bool>();
}

std::string stringAt(const json& value, const std::string& where) {
  if (!value.is_string() || value.get<std::string>().empty()) fail(where, "expected a text");
  return value.get<std::string>();
}

std::string resolve(const std::string& path, const std::string& baseDir) {
  if (path.front() == '/' || baseDir.empty()) return path;
  return baseDir + "/" + path;
}

ColorSettings parseColor(const json& value, const std::string& baseDir) {
  const std::string where = "color";
  objectAt(value, where);
  refuseUnknownKeys(value, where, {"width", "height", "image", "video"});
  ColorSettings color;
  if (value.contains("width"))
    color.width = static_cast<int>(integerAt(value["width"], "color.width"));
  if (value.contains("height")) {
    color.height = static_cast<int>(integerAt(value["height"], "color.height"));
  }
  const long long maxSide = 8192;  // [px] keeps a frame's byte count within 32 bits
  if (color.width < 1 || color.width > maxSide || color.height < 1 || color.height > maxSide) {
    fail(where, "width and height must lie between 1 and 8192");
  }
  if (value.contains("image") && value.contains("video"))
    fail(where, "give image or video, not both");
  if (value.contains("image")) {
    color.kind = PictureKind::Image;
    color.path = resolve(stringAt(value["image"], "color.image"), baseDir);
  } else if (value.contains("video")) {
    color.kind = PictureKind::Video;
    color.path = resolve(stringAt(value["video"], "color.video"), baseDir);
  }
  return color;
}

std::vector<TimeRange> parseTracked(const json& value, const std::string& where) {
  std::vector<TimeRange> ranges;
  for (std::size_t i = 0; i < arrayAt(value, where).size(); ++i) {
    const std::string at = where + "[" + std::to_string(i) + "]";
    const json& range = value[i];
    if (!range.is_array() || range.size() != 2) fail(at, "expected [start, end]");
    const double start = numberAt(range[0], at + "[0]");
    const double end = range[1].is_null() ? std::numeric_limits<double>::infinity()
                                          : numberAt(range[1], at + "[1]");
    if (!(start < end)) fail(at, "start must come before end");
    ranges.push_back(TimeRange{start, end});
  }
  return ranges;
}

double angleAt(const json& key, const char* name, double limit, bool limitIncluded,
               const std::string& where) {
  if (!key.contains(name)) return 0.0;
  const double angle = numberAt(key[name], where + "." + name);
  const bool inside = limitIncluded ? std::fabs(angle) <= limit : std::fabs(angle) < limit;
  if (!inside) {
    fail(where + "." + name, std::string("must lie within ") +
                                 (limitIncluded ? "" : "(excluded) ") + "plus or minus " +
                                 std::to_string(static_cast<int>(limit)));
  }
  return angle;
}

std::vector<RotationKey> parseRotation(const json& value, const std::string& where) {
  std::vector<RotationKey> keys;
  for (std::size_t i = 0; i < arrayAt(value, where).size(); ++i) {
    const std::string at = where + "[" + std::to_string(i) + "]";
    const json& key = objectAt(value[i], at);
    refuseUnknownKeys(key, at, {"t", "pitch", "yaw", "roll"});
    if (!key.contains("t")) fail(at, "missing \"t\"");
    RotationKey k;
    k.t = numberAt(key["t"], at + ".t");
    k.pitch = angleAt(key, "pitch", MAX_PITCH_OR_ROLL, true, at);
    k.yaw = angleAt(key, "yaw", MAX_YAW, false, at);
    k.roll = angleAt(key, "roll", MAX_PITCH_OR_ROLL, true, at);
    if (!keys.empty() && !(keys.back().t < k.t)) fail(at + ".t", "keyframe times must increase");
    keys.push_back(k);
  }
  return keys;
}

int32_t detectionAt(const json& value, const std::string& where) {
  static const std::map<std::string, int32_t> names = {{"unknown", DetectionResult_Unknown},
                                                       {"no", DetectionResult_No},
                                                       {"maybe", DetectionResult_Maybe},
                                                       {"yes", DetectionResult_Yes}};
  if (value.is_string()) {
    auto it = names.find(value.get<std::string>());
    if (it == names.end()) fail(where, "expected unknown, no, maybe, yes or an integer");
    return it->second;
  }
  const long long v = integerAt(value, where);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    fail(where, "integer out of 32-bit range");
  }
  return static_cast<int32_t>(v);
}

RectI defaultBox(const ColorSettings& color) {
  const int side = color.height / 5;
  const int left = (color.width - side) / 2;
  const int top = (color.height - side) / 2;
  return RectI{left, top, left + side, top + side};
}

std::array<PointF, FacePointType_Count> pointsInBox(const RectI& box) {
  const float w = static_cast<float>(box.Right - box.Left);
  const float h = static_cast<float>(box.Bottom - box.Top);
  auto at = [&](float fx, float fy) {
    return PointF{static_cast<float>(box.Left) + fx * w, static_cast<float>(box.Top) + fy * h};
  };
  return {at(0.3f, 0.4f), at(0.7f, 0.4f), at(0.5f, 0.6f), at(0.35f, 0.8f), at(0.65f, 0.8f)};
}

std::unique_ptr<Face> parseFace(const json& value, const ColorSettings& color,
                                const std::string& where) {
  objectAt(value, where);
  refuseUnknownKeys(value, where, {"rotation", "box", "points", "properties"});
  auto face = std::make_unique<Face>();
  if (value.contains("rotation"))
    face->rotation = parseRotation(value["rotation"], where + ".rotation");
  face->box = defaultBox(color);
  if (value.contains("box")) {
    const json& box = value["box"];
    const std::string at = where + ".box";
    if (!box.is_array() || box.size() != 4) fail(at, "expected [left, top, right, bottom]");
    int32_t side[4];
    for (int i = 0; i < 4; ++i) {
      const long long v = integerAt(box[i], at);
      if (std::llabs(v) > 1000000) fail(at, "coordinate out of range");
      side[i] = static_cast<int32_t>(v);
    }
    face->box = RectI{side[0], side[1], side[2], side[3]};
  }
  face->points = pointsInBox(face->box);
  if (value.contains("points")) {
    const json& points = value["points"];
    const std::string at = where + ".points";
    if (!points.is_array() || points.size() != FacePointType_Count)
      fail(at, "expected five [x, y]");
    for (int i = 0; i < FacePointType_Count; ++i) {
      const json& p = points[i];
      if (!p.is_array() || p.size() != 2) fail(at, "expected five [x, y]");
      face->points[i] =
          PointF{static_cast<float>(numberAt(p[0], at)), static_cast<float>(numberAt(p[1], at))};
    }
  }
  face->properties.fill(DetectionResult_No);
  if (value.contains("properties")) {
    static const char* const keys[FaceProperty_Count] = {
        "happy",          "engaged",   "wearingGlasses", "leftEyeClosed",
        "rightEyeClosed", "mouthOpen", "mouthMoved",     "lookingAway"};
    const std::string at = where + ".properties";
    const json& properties = objectAt(value["properties"], at);
    refuseUnknownKeys(properties, at,
                      {keys[0], keys[1], keys[2], keys[3], keys[4], keys[5], keys[6], keys[7]});
    for (int i = 0; i < FaceProperty_Count; ++i) {
      if (properties.contains(keys[i])) {
        face->properties[i] = detectionAt(properties[keys[i]], at + "." + keys[i]);
      }
    }
  }
  return face;
}

Body parseBody(const json& value, const ColorSettings& color, const std::string& where) {
  objectAt(value, where);
  refuseUnknownKeys(value, where, {"index", "trackingId", "tracked", "face"});
  if (!value.contains("index")) fail(where, "missing \"index\"");
  if (!value.contains("trackingId")) fail(where, "missing \"trackingId\"");
  Body body;
  const long long index = integerAt(value["index"], where + ".index");
  if (index < 0 || index >= BODY_COUNT) fail(where + ".index", "must lie between 0 and 5");
  body.index = static_cast<int>(index);
  const json& id = value["trackingId"];
  if (!id.is_number_integer() || (!id.is_number_unsigned() && id.get<long long>() <= 0) ||
      id.get<uint64_t>() == 0) {
    fail(where + ".trackingId", "expected a nonzero unsigned integer");
  }
  body.trackingId = id.get<uint64_t>();
  body.tracked = value.contains("tracked")
                     ? parseTracked(value["tracked"], where + ".tracked")
                     : std::vector<TimeRange>{{-std::numeric_limits<double>::infinity(),
                                               std::numeric_limits<double>::infinity()}};
  if (value.contains("face")) body.face = parseFace(value["face"], color, where + ".face");
  return body;
}

bool overlap(const Body& a, const Body& b) {
  for (const TimeRange& r : a.tracked) {
    for (const TimeRange& s : b.tracked) {
      if (r.start < s.end && s.start < r.end) return true;
    }
  }
  return false;
}

HRESULT resultAt(const json& value, const std::string& where) {
  static const std::map<std::string, HRESULT> names = {{"S_OK", S_OK},
                                                       {"S_FALSE", S_FALSE},
                                                       {"E_PENDING", E_PENDING},
                                                       {"E_FAIL", E_FAIL},
                                                       {"E_INVALIDARG", E_INVALIDARG},
                                                       {"E_POINTER", E_POINTER},
                                                       {"E_NOTIMPL", E_NOTIMPL},
                                                       {"E_NOINTERFACE", E_NOINTERFACE},
                                                       {"E_ABORT", E_ABORT},
                                                       {"E_UNEXPECTED", E_UNEXPECTED},
                                                       {"E_ACCESSDENIED", E_ACCESSDENIED},
                                                       {"E_OUTOFMEMORY", E_OUTOFMEMORY}};
  long long v = 0;
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    auto it = names.find(text);
    if (it != names.end()) return it->second;
    char* end = nullptr;
    if (text.size() < 3 || text.size() > 10 || text.compare(0, 2, "0x") != 0) {
      fail(where, "expected a result name, a 0x... text or an integer");
    }
    v = std::strtoll(text.c_str() + 2, &end, 16);
    if (*end != '\0') fail(where, "expected hexadecimal digits after 0x");
  } else {
    v = integerAt(value, where);
    if (v < std::numeric_limits<int32_t>::min() || v > 0xFFFFFFFFLL)
      fail(where, "not a 32-bit result");
  }
  return static_cast<HRESULT>(static_cast<uint32_t>(v));
}

Failure parseFailure(const json& value, const std::string& where) {
  objectAt(value, where);
  refuseUnknownKeys(value, where, {"operation", "result", "frame", "count", "skip"});
  if (!value.contains("operation")) fail(where, "missing \"operation\"");
  if (!value.contains("result")) fail(where, "missing \"result\"");
  Failure f;
  f.operation = stringAt(value["operation"], where + ".operation");
  try {
    opFromName(f.operation);
  } catch (const std::invalid_argument& e) {
    fail(where + ".operation", e.what());
  }
  f.result = resultAt(value["result"], where + ".result");
  f.frame = ANY_FRAME;
  if (value.contains("frame")) {
    f.frame = integerAt(value["frame"], where + ".frame");
    if (f.frame < -1) fail(where + ".frame", "must be -1 or more");
  }
  f.count = UNLIMITED;
  if (value.contains("count")) {
    const long long count = integerAt(value["count"], where + ".count");
    if (count < 1 || count > std::numeric_limits<int>::max())
      fail(where + ".count", "must be 1 or more");
    f.count = static_cast<int>(count);
  }
  f.skip = 0;
  if (value.contains("skip")) {
    const long long skip = integerAt(value["skip"], where + ".skip");
    if (skip < 0 || skip > std::numeric_limits<int>::max())
      fail(where + ".skip", "must be 0 or more");
    f.skip = static_cast<int>(skip);
  }
  return f;
}

}  // namespace

Scene parseScene(const std::string& text, const std::string& baseDir) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    throw SceneError(std::string("not valid JSON: ") + e.what());
  }
  objectAt(root, "scene");
  refuseUnknownKeys(root, "scene", {"sensor", "rate", "loop", "color", "bodies", "failures"});
  Scene scene;
  if (root.contains("sensor")) scene.sensor = booleanAt(root["sensor"], "sensor");
  if (root.contains("rate")) {
    scene.rate = numberAt(root["rate"], "rate");
    if (!(scene.rate > 0.0 && scene.rate <= MAX_RATE)) fail("rate", "must lie in (0, 1000]");
  }
  if (root.contains("loop")) {
    const double loop = numberAt(root["loop"], "loop");
    if (!(loop > 0.0 && loop < 1e6)) fail("loop", "must be a positive number of seconds");
    scene.loopFrames = std::max(1LL, std::llround(loop * scene.rate));
  }
  if (root.contains("color")) scene.color = parseColor(root["color"], baseDir);
  if (root.contains("bodies")) {
    const json& bodies = arrayAt(root["bodies"], "bodies");
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      scene.bodies.push_back(
          parseBody(bodies[i], scene.color, "bodies[" + std::to_string(i) + "]"));
    }
  }
  for (std::size_t i = 0; i < scene.bodies.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const Body& a = scene.bodies[j];
      const Body& b = scene.bodies[i];
      const std::string where = "bodies[" + std::to_string(i) + "]";
      if (a.trackingId == b.trackingId)
        fail(where, "tracking id also used by bodies[" + std::to_string(j) + "]");
      if (a.index == b.index && overlap(a, b)) {
        fail(where, "tracked in slot " + std::to_string(b.index) + " at the same time as bodies[" +
                        std::to_string(j) + "]");
      }
    }
  }
  if (root.contains("failures")) {
    const json& failures = arrayAt(root["failures"], "failures");
    for (std::size_t i = 0; i < failures.size(); ++i) {
      scene.failures.push_back(parseFailure(failures[i], "failures[" + std::to_string(i) + "]"));
    }
  }
  return scene;
}

}  // namespace KinectSim
