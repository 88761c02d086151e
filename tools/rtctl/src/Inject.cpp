// inject: every sample is checked first, then written in order through a connection of rtctl's
// own to the in-port, which is removed again at the end.
#include <vector>

#include "Commands.h"
#include "Failure.h"
#include "Remote.h"
#include "SampleCodec.h"

namespace rtctl {
namespace {

// Removes the connection however injecting ends.
class Attachment {
 public:
  Attachment(RTCRemote::InPort_ptr port, const RTCRemote::ConnectionProfile& profile,
             const std::string& what)
      : port_(RTCRemote::InPort::_duplicate(port)), id_(profile.id.in()) {
    // If attach throws, the object was never fully constructed and its destructor does not run, so
    // detach is called only for a connection that was made.
    remote(what, [&] { port_->attach(profile); });
  }
  // An exception must not leave a destructor, least of all while a failed put is already unwinding
  // the stack.
  ~Attachment() {
    try {
      port_->detach(id_.c_str());
    } catch (const CORBA::Exception&) {
      // The port is gone; so is the connection.
    }
  }
  // A copy would detach the same connection a second time.
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

 private:
  // Holds a reference of its own, taken with _duplicate, because the _var releases one at the end.
  RTCRemote::InPort_var port_;
  std::string id_;
};

}  // namespace

void injectSamples(const CommandLine& line, CORBA::ORB_ptr orb) {
  Naming naming(orb, line.nameserver);
  PortHandle target = findPort(naming, line.ports[0]);
  if (target.direction != RTCRemote::PORT_IN) throw Failure(target.name + " is not an in-port");
  const SampleCodec* codec = findSampleCodec(target.dataType);
  if (!codec)
    throw Failure("samples of " + target.dataType + " (" + target.name + ") have no text form");

  // All samples are encoded before the port is touched, so a mistake in the third keeps the first
  // two from being written as well.
  std::vector<std::vector<unsigned char>> encoded(line.samples.size());
  for (size_t i = 0; i < line.samples.size(); ++i) {
    std::string error;
    if (!codec->encode(line.samples[i], encoded[i], error)) {
      throw Failure("sample " + std::to_string(i + 1) + " for " + target.name + " (" +
                    target.dataType + "): " + error + "; nothing was written");
    }
  }

  RTCRemote::InPort_var port =
      remote(target.name, [&] { return RTCRemote::InPort::_narrow(target.ref); });
  if (CORBA::is_nil(port)) throw Failure(target.name + " is not a data in-port");
  CORBA::String_var owner = remote(target.name, [&] { return port->owner(); });
  const std::string local = localOwnerName();
  RTCRemote::ConnectionProfile profile;
  profile.id = (local + "-inject").c_str();
  profile.out_port = (local + ".inject").c_str();
  // Uses the owner the port reports, not the typed component, which may be a naming path.
  profile.in_port = (std::string(owner.in()) + "." + line.ports[0].port).c_str();
  // From here on every exit detaches, including a put that throws; samples already put stay
  // written.
  Attachment attachment(port, profile, target.name);

  for (size_t i = 0; i < encoded.size(); ++i) {
    // The false leaves the buffer with encoded[i]: the sequence borrows it without copying or
    // freeing, so encoded must stay unchanged during the put.
    RTCRemote::Bytes bytes(static_cast<CORBA::ULong>(encoded[i].size()),
                           static_cast<CORBA::ULong>(encoded[i].size()), encoded[i].data(), false);
    remote(target.name + " (sample " + std::to_string(i + 1) + ")", [&] { port->put(bytes); });
  }
}

}  // namespace rtctl
