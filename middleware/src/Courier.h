// One connection's samples, delivered on a thread of their own so that the writer never waits
// for the reader.
#ifndef RTM_SRC_COURIER_H
#define RTM_SRC_COURIER_H

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "PortCore.h"
#include "SampleQueue.h"

namespace RTC {

// Wraps the sink of a remote reader. push() only queues the sample; the thread hands the queued
// samples to the reader in order. A reader that does not answer in time is stalled: the newest
// samples wait while the thread asks it for a sign of life every retry_pause, and go out as soon
// as it answers. A reader that is gone ends the thread. The thread reports each of these once,
// when it happens, naming the connection.
class Courier : public Sink {
 public:
  // writer, reader: the ports' "<instance>.<port>" names; id: the connection's.
  Courier(std::unique_ptr<Sink> reader, std::chrono::milliseconds retry_pause, std::string writer,
          std::string reader_name, std::string id);
  // Stops the thread and waits for it (for at most one call in progress).
  ~Courier() override;

  // Taken; Stalled while the reader does not answer (the sample waits); Lost once it is gone.
  Result push(const unsigned char* data, unsigned long size, std::string& why) override;
  bool lost() const override;
  bool leadsTo(RTCRemote::Port_ptr peer) const override { return reader_->leadsTo(peer); }
  void detachPeer(const std::string& connection_id) override { reader_->detachPeer(connection_id); }

 private:
  void run();
  // With the lock held: waits for a sample to send (true) or for stop (false); while stalled,
  // asks the reader for a sign of life between pauses.
  bool awaitWork(std::unique_lock<std::mutex>& lock);
  void setStalled(bool stalled, const std::string& why);
  void setLost(const std::string& why);

  const std::unique_ptr<Sink> reader_;
  const std::chrono::milliseconds retryPause_;
  const std::string writer_, readerName_, id_;
  mutable std::mutex mutex_;  // guards what follows
  std::condition_variable wake_;
  SampleQueue queue_;
  bool stopping_ = false;
  bool stalled_ = false;
  bool lost_ = false;
  bool refusalReported_ = false;
  std::string lostWhy_;
  std::thread thread_;  // last: starts once the rest is in place
};

}  // namespace RTC

#endif
