// The scenes of the face tracker's benchmarks: 1920x1080 colour frames and up to six faces side by
// side across the frame, each turned a little differently and held still.
#ifndef BENCH_VISANDER_BENCHSCENE_H
#define BENCH_VISANDER_BENCHSCENE_H

#include <string>

inline std::string benchScene(int faces) {
  std::string bodies;
  for (int i = 0; i < faces; ++i) {
    const int left = 100 + 300 * i;
    if (i > 0) bodies += ",";
    bodies += "{\"index\": " + std::to_string(i) + ", \"trackingId\": " + std::to_string(1000 + i) +
              ", \"face\": {\"box\": [" + std::to_string(left) + ", 300, " +
              std::to_string(left + 200) +
              ", 500], \"rotation\": [{\"t\": 0, \"pitch\": " + std::to_string(5 + i) +
              ", \"yaw\": " + std::to_string(-10 + 4 * i) + "}]}}";
  }
  return "{\"color\": {\"width\": 1920, \"height\": 1080}, \"bodies\": [" + bodies + "]}";
}

#endif
