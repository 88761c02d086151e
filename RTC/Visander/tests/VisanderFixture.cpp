/*
 * Drives one component against the simulated sensor and turns what it leaves behind (console
 * output, published samples, windows on the X server) into values a test can compare. A scene must
 * be loaded before the component is activated; each cycle() then steps the sensor first, so that
 * the component's tick finds a new frame. The simulator outlives a single test, so it is reset
 * before and after each one.
 */
#include "VisanderFixture.h"

#include <KinectSim/Testing.h>

#include <cstdio>
#include <regex>

#include "Visander.h"

std::string TraceCapture::take() {
  std::string text = buffer_.str();
  // Only the text is dropped. std::cout keeps writing to this same stream buffer, so later output
  // lands in the next take().
  buffer_.str(std::string());
  return text;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  // A final newline adds no empty line: "a\nb\n" gives {"a", "b"}. A last line without a newline
  // is kept too, so joinLines(linesOf(text)) can add one.
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The bodies text is inserted as it stands, so the caller supplies the commas between bodies; an
// empty text gives an empty array.
std::string sceneJson(const std::string& bodies, int width, int height) {
  return "{\"color\": {\"width\": " + std::to_string(width) +
         ", \"height\": " + std::to_string(height) + "}, \"bodies\": [" + bodies + "]}";
}

std::string faceBody(int index, unsigned long long trackingId, double pitch, double yaw,
                     double roll) {
  std::ostringstream s;
  // The stream writes six significant digits: 10.0 becomes 10 and 12.34567 becomes 12.3457, an
  // error well inside expectSample's tolerance.
  s << "{\"index\": " << index << ", \"trackingId\": " << trackingId
    << ", \"face\": {\"rotation\": [{\"t\": 0, \"pitch\": " << pitch << ", \"yaw\": " << yaw
    << ", \"roll\": " << roll << "}]}}";
  return s.str();
}

namespace {
// (id, name) of every named window in the X server's tree.
std::vector<std::pair<std::string, std::string>> xWindows() {
  std::vector<std::pair<std::string, std::string>> windows;
  // popen starts a shell, so a missing xwininfo gives no lines and an empty list, not a null
  // pointer.
  FILE* tree = popen("xwininfo -root -tree 2>/dev/null", "r");
  if (tree == nullptr) return windows;
  // A line starting 0x200001 "Color Image": yields the id 0x200001 and the name Color Image.
  // Windows without a quoted name do not match and are skipped.
  const std::regex named("^\\s*(0x[0-9a-f]+) \"(.*)\":");
  char line[4096];
  while (fgets(line, sizeof line, tree) != nullptr) {
    std::cmatch m;
    if (std::regex_search(line, m, named)) windows.emplace_back(m[1].str(), m[2].str());
  }
  pclose(tree);
  return windows;
}
}  // namespace

std::set<std::string> xWindowNames() {
  std::set<std::string> names;
  for (const auto& w : xWindows()) names.insert(w.second);
  return names;
}

std::string xWindowId(const std::string& name) {
  // Names need not be unique; the first match in the order of the tree wins.
  for (const auto& w : xWindows()) {
    if (w.second == name) return w.first;
  }
  return std::string();
}

void VisanderTest::SetUp() {
  REQUIRE_DISPLAY();
  KinectSim::reset();
}

void VisanderTest::TearDown() {
  // The harness goes first, so that the component is not still alive when the simulator under it
  // is reset.
  harness_.reset();
  KinectSim::reset();
}

void VisanderTest::loadScene(const std::string& json) { KinectSim::loadScene(json); }

void VisanderTest::createComponent() {
  harness_.reset(new rtm_testing::Harness(VisanderInit, "Visander"));
  // A failed ASSERT leaves only this function; the calling test runs on.
  ASSERT_TRUE(harness_->created());
}

void VisanderTest::cycle() {
  KinectSim::step();
  harness_->tick();
}

void expectSample(const RTC::TimedDoubleSeq& sample, const std::vector<SlotAngles>& filled) {
  const double TOLERANCE = 1e-3;  // [deg] the sensor's float quaternion limits the accuracy
  // Six slots of three angles, pitch, yaw, roll: slot 4 is at 12, 13 and 14. Stopping here on a
  // wrong length keeps the indexing below in range.
  ASSERT_EQ(sample.data.length(), 18u);
  for (int slot = 0; slot < 6; ++slot) {
    double expected[3] = {0.0, 0.0, 0.0};
    bool isFilled = false;
    for (const SlotAngles& f : filled) {
      if (f.slot == slot) {
        expected[0] = f.pitch;
        expected[1] = f.yaw;
        expected[2] = f.roll;
        isFilled = true;
      }
    }
    for (int i = 0; i < 3; ++i) {
      const double got = sample.data[3 * slot + i];
      if (isFilled) {
        EXPECT_NEAR(got, expected[i], TOLERANCE) << "slot " << slot << " angle " << i;
      } else {
        // An empty slot must hold exactly 0.0, so even a tiny leftover angle fails.
        EXPECT_EQ(got, 0.0) << "slot " << slot << " angle " << i;
      }
    }
  }
}
