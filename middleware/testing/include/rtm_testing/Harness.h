// In-process test harness for components: one manager per harness, no ORB and no naming service,
// an externally stepped execution context (every callback runs on the calling thread).
//
// Typical use in a gtest:
//   rtm_testing::Harness h(DirectionInit, "Direction");  // factory, one instance, onInitialize
//   ASSERT_TRUE(h.created());
//   ASSERT_EQ(h.activate(), RTC::RTC_OK);                 // onActivated
//   RTC::TimedDoubleSeq in; in.data.length(18); ...
//   h.inject("Face_Angle", in);                           // into the in-port's buffer
//   h.tick();                                             // exactly one cycle: onExecute
//   std::vector<RTC::TimedDouble> out = h.take<RTC::TimedDouble>("Direction");
//   EXPECT_EQ(h.state(), rtm_testing::State::Active);
// Manager configuration ("key: value" lines, e.g. a component configuration file) goes to the
// constructor. Failed callbacks move the component to Error exactly as in a real run.
#ifndef RTM_TESTING_HARNESS_H
#define RTM_TESTING_HARNESS_H

#include <rtm/CdrCodec.h>
#include <rtm/DataInPort.h>
#include <rtm/Manager.h>
#include <rtm/RTObject.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rtm_testing {

enum class State { Created, Inactive, Active, Error };

// "Created", "Inactive", "Active", "Error".
const char* stateName(State state);

class Harness {
 public:
  typedef void (*InitFunc)(RTC::Manager* manager);

  // Runs init (which registers the factory), then creates one instance of type_name, running its
  // constructor and onInitialize. config holds manager configuration lines ("key: value").
  Harness(InitFunc init, const char* type_name, const std::vector<std::string>& config = {});
  // Shuts down as the manager does: deactivates (onDeactivated), onShutdown, onFinalize, delete.
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // False when createComponent returned null (then the other calls throw std::logic_error).
  bool created() const;
  RTC::RTObject_impl& component() const;
  std::string instanceName() const;
  RTC::Manager& manager() const;

  // Lifecycle requests; RTC_OK when carried out, PRECONDITION_NOT_MET in the wrong state,
  // RTC_ERROR when the callback failed (the component is then in Error).
  RTC::ReturnCode_t activate();
  RTC::ReturnCode_t deactivate();
  RTC::ReturnCode_t reset();
  // Runs exactly n cycles (onExecute and onStateUpdate when Active, onError when in Error).
  void tick(int n = 1);
  State state() const;

  // Puts one sample into the named in-port's buffer. Throws std::invalid_argument for an unknown
  // port or a different data type.
  template <class T>
  void inject(const std::string& port, const T& sample) {
    checkType(port, RTC::cdr::dataTypeName<T>(), true);
    cdrMemoryStream stream;
    RTC::cdr::encode(sample, stream);
    std::string error;
    if (!injectBytes(port, static_cast<const unsigned char*>(stream.bufPtr()), stream.bufSize(),
                     &error))
      throw std::logic_error("sample refused: " + error);
  }
  // The named in-port itself, for a test that looks into its buffer. Throws
  // std::invalid_argument for an unknown port or a different data type.
  template <class T>
  RTC::InPort<T>& inPort(const std::string& port) {
    checkType(port, RTC::cdr::dataTypeName<T>(), true);
    return dynamic_cast<RTC::InPort<T>&>(findInPort(port));
  }
  // Puts raw bytes as they would arrive from a connection; false (error set) when refused.
  bool injectBytes(const std::string& port, const unsigned char* data, unsigned long size,
                   std::string* error = nullptr);

  // Returns, and forgets, every sample the named out-port wrote since creation or the last take.
  // Throws std::invalid_argument for an unknown port or a different data type.
  template <class T>
  std::vector<T> take(const std::string& port) {
    checkType(port, RTC::cdr::dataTypeName<T>(), false);
    std::vector<T> samples;
    for (const std::vector<unsigned char>& bytes : takeBytes(port)) {
      T sample;
      std::string error;
      if (!RTC::cdr::decode(bytes.data(), bytes.size(), sample, error))
        throw std::logic_error("written sample does not decode: " + error);
      samples.push_back(sample);
    }
    return samples;
  }
  std::vector<std::vector<unsigned char>> takeBytes(const std::string& port);

  // Sets a bound configuration parameter (applied between callbacks, i.e. at once here); false when
  // the parameter is unknown or the value is refused (the member keeps its value).
  bool setConfig(const std::string& name, const std::string& value);
  // Current text of a bound parameter; empty when unknown.
  std::string config(const std::string& name) const;

 private:
  void checkType(const std::string& port, const std::string& type, bool in_port) const;
  RTC::InPortBase& findInPort(const std::string& port) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rtm_testing

#endif
