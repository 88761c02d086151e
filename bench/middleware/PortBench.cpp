// One write() of an 18-double TimedDoubleSeq from a component's out-port to a component's in-port
// in another process, beside a bare two-way call carrying the same bytes to a servant that does
// nothing (the floor), measured in the same run.
//
//   rtm_port_bench [ROUNDS]                       forks the reader, prints the figures
//   rtm_port_bench stall [CYCLES]                 one writer, three readers in three processes:
//                                                 write time per 1 ms cycle before and after one
//                                                 reader is stopped (SIGSTOP)
//   rtm_port_bench stopped [SECONDS]              a 100 Hz writer, nine readers: 0, 1 and 8 of them
//                                                 stopped (SIGSTOP) for SECONDS, then continued:
//                                                 rate kept, longest write, time until each
//                                                 continued reader receives again
//   rtm_port_bench reader IOR_FILE [plain|count]  the reader alone (until SIGTERM); count: adds
//                                                 each sample to a counter in IOR_FILE.n
//   rtm_port_bench writer IOR_FILE WRITES port|floor   paced writes without timing (for callgrind)
//
// The reader spins on isNew() in a thread of its own and measures the time from the writer's
// stamp (CLOCK_MONOTONIC in tm) to the moment isNew() saw the sample; a plain reader only
// buffers what arrives.
#include <rtm/idl/BasicDataTypeSkel.h>
#include <rtm/idl/RTCRemoteSkel.h>

#include <fcntl.h>
#include <rtm/DataFlowComponentBase.h>
#include <rtm/DataInPort.h>
#include <rtm/DataOutPort.h>
#include <rtm/Manager.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "ComponentCore.h"
#include "CoreAccess.h"
#include "PortCore.h"

namespace {

// Length of the sequence that Source writes. The floor call carries the encoding of that same
// sample, so changing this resizes both sides of the comparison together.
constexpr CORBA::ULong kValues = 18;
constexpr int kBurst = 1000;  // writes per round of each kind

// CLOCK_MONOTONIC is common to all processes of one machine, which lets the reader subtract a
// stamp made by the writer. Widening the seconds to 64 bits before multiplying avoids overflow
// where time_t is narrower.
std::int64_t monotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The floor: receives the bytes and does nothing with them.
class NullInPort : public POA_RTCRemote::InPort {
 public:
  // The strings and the list below are allocated because a CORBA servant hands ownership of such
  // results to its caller, which frees them.
  char* name() override { return CORBA::string_dup("floor"); }
  char* owner() override { return CORBA::string_dup("bench"); }
  RTCRemote::PortDirection direction() override { return RTCRemote::PORT_IN; }
  char* data_type() override { return CORBA::string_dup("IDL:RTC/TimedDoubleSeq:1.0"); }
  RTCRemote::ConnectionList* connections() override { return new RTCRemote::ConnectionList; }
  void disconnect(RTCRemote::Port_ptr) override {}
  // The call that runBoth() times as the floor. It is two-way, so the caller waits for the empty
  // body to return and the figure is the cost of the round trip.
  void put(const RTCRemote::Bytes&) override {}
  void put_stamped(const RTCRemote::Bytes&, RTCRemote::ReceiveStamp) override {}
  void attach(const RTCRemote::ConnectionProfile&) override {}
  void detach(const char*) override {}
};

// Receiving side. The port is bound to inValue, so after a read() runReader() finds the sample's
// stamp there.
class Sink : public RTC::DataFlowComponentBase {
 public:
  explicit Sink(RTC::Manager* manager)
      : RTC::DataFlowComponentBase(manager), inPort("in", inValue) {}
  RTC::ReturnCode_t onInitialize() override {
    addInPort("in", inPort);
    return RTC::RTC_OK;
  }
  RTC::TimedDoubleSeq inValue;
  RTC::InPort<RTC::TimedDoubleSeq> inPort;
};

class Source : public RTC::DataFlowComponentBase {
 public:
  explicit Source(RTC::Manager* manager)
      : RTC::DataFlowComponentBase(manager), outPort("out", outValue) {
    outValue.data.length(kValues);
    for (CORBA::ULong i = 0; i < kValues; ++i) outValue.data[i] = i * 1.25;
  }
  RTC::ReturnCode_t onInitialize() override {
    addOutPort("out", outPort);
    return RTC::RTC_OK;
  }
  // Takes the stamp before the write, so the latency the reader measures includes the work inside
  // write(). The nanoseconds are split for the tm field: 12345678901 becomes 12 s and 345678901
  // ns, which the reader joins again.
  void stampAndWrite() {
    const std::int64_t now = monotonicNs();
    outValue.tm.sec = CORBA::ULong(now / 1000000000);
    outValue.tm.nsec = CORBA::ULong(now % 1000000000);
    outPort.write();
  }
  RTC::TimedDoubleSeq outValue;
  RTC::OutPort<RTC::TimedDoubleSeq> outPort;
};

const char* sinkSpec[] = {"type_name", "Sink", "category", "Bench", ""};
const char* sourceSpec[] = {"type_name", "Source", "category", "Bench", ""};

// Used by readers and writers alike. The externally triggered context leaves the benchmark's own
// threads to drive the ports, with no periodic cycle running beside the measurement. Peers find
// each other through the IOR files.
RTC::Manager* startManager(const char* program) {
  const char* args[] = {program, "-o", "corba.nameservers: ", "-o",
                        "exec_cxt.periodic.type: ExtTrigExecutionContext"};
  RTC::Manager* manager = RTC::Manager::init(5, const_cast<char**>(args));
  manager->activateManager();
  return manager;
}

// Call this after startManager(), so that the manager has already set up the ORB. The caller owns
// the returned reference and should keep it in an ORB_var.
CORBA::ORB_ptr theOrb() {
  int argc = 0;
  return CORBA::ORB_init(argc, nullptr);  // the manager's ORB
}

// A counter of samples received, shared between a counting reader and the writer.
std::atomic<std::uint64_t>* sharedCounter(const std::string& ior_file) {
  // Either side may come first: the file is created if absent and never emptied. Extending a new
  // file to eight bytes fills it with zeros, so a fresh counter starts at 0, while a second opener
  // leaves the count as it is.
  const int fd = open((ior_file + ".n").c_str(), O_RDWR | O_CREAT, 0600);
  if (fd < 0 || ftruncate(fd, sizeof(std::uint64_t)) != 0) std::abort();
  void* at = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // The mapping stays valid after the descriptor is closed.
  close(fd);
  if (at == MAP_FAILED) std::abort();
  return static_cast<std::atomic<std::uint64_t>*>(at);
}

// Runs one reader process until its manager ends. With plain set nothing takes samples from the
// port; with a counter the watcher drains the port each millisecond; with neither it spins and
// records latencies.
int runReader(const char* program, const std::string& ior_file, bool plain,
              std::atomic<std::uint64_t>* counter = nullptr) {
  RTC::Manager* manager = startManager(program);
  coil::Properties profile(sinkSpec);
  manager->registerFactory(profile, RTC::Create<Sink>, RTC::Delete<Sink>);
  Sink* sink = dynamic_cast<Sink*>(manager->createComponent("Sink"));

  CORBA::ORB_var orb = theOrb();
  CORBA::Object_var root = orb->resolve_initial_references("RootPOA");
  PortableServer::POA_var poa = PortableServer::POA::_narrow(root);
  NullInPort* floor = new NullInPort;
  PortableServer::ObjectId_var id = poa->activate_object(floor);
  // The POA holds its own reference after activation, so dropping the creator's leaves the POA as
  // the servant's owner.
  floor->_remove_ref();
  CORBA::Object_var floor_object = poa->id_to_reference(id);
  CORBA::String_var sink_ior = orb->object_to_string(coreOf(sink->inPort).object());
  CORBA::String_var floor_ior = orb->object_to_string(floor_object);
  {
    // The inner scope closes and flushes the stream before the rename below.
    std::ofstream out(ior_file + ".tmp");
    out << sink_ior.in() << "\n" << floor_ior.in() << "\n";
  }
  // Renaming within a directory is atomic, so readIors(), which waits for the final name, cannot
  // see a half-written file.
  std::rename((ior_file + ".tmp").c_str(), ior_file.c_str());

  // Starts true for a plain reader, so the watcher thread ends at once and the samples stay in the
  // port's buffer.
  std::atomic<bool> stop{plain};
  std::vector<std::int64_t> latencies;
  std::thread watcher([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      if (counter != nullptr) {  // at 100 Hz: no need to spin
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (sink->inPort.read()) counter->fetch_add(1);
        continue;
      }
      if (!sink->inPort.isNew()) continue;
      // Read the clock before read(), so that copying the sample out is not counted as latency.
      const std::int64_t seen = monotonicNs();
      sink->inPort.read();
      latencies.push_back(
          seen - (std::int64_t(sink->inValue.tm.sec) * 1000000000 + sink->inValue.tm.nsec));
    }
  });
  manager->runManager(false);
  // The watcher is told to stop and joined before latencies is touched here. That order is what
  // lets the vector go without a lock.
  stop = true;
  watcher.join();
  std::sort(latencies.begin(), latencies.end());
  // Plain and counting readers record no latencies, and the median and p99 indexes need at least
  // one entry.
  if (!latencies.empty())
    std::printf("reader: %zu samples, write-to-isNew median %.1f us, p99 %.1f us\n",
                latencies.size(), latencies[latencies.size() / 2] / 1000.0,
                latencies[latencies.size() * 99 / 100] / 1000.0);
  return 0;
}

struct Writer {
  Source* source = nullptr;
  RTCRemote::InPort_var floor;
  RTCRemote::Bytes bytes;  // the encoded sample, as the floor call carries it
  cdrMemoryStream stream;
};

// The reader's two object references: its in-port, then the floor servant.
std::pair<std::string, std::string> readIors(const std::string& ior_file) {
  // Polls without a time limit until the reader has published its references, so the reader must
  // have been started, by this program or by hand.
  while (access(ior_file.c_str(), R_OK) != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(ior_file);
  std::string sink_ior, floor_ior;
  in >> sink_ior >> floor_ior;
  return {sink_ior, floor_ior};
}

// Forks and then executes this program again in reader mode. The run functions start their readers
// before their own manager, so the fork happens while this process has no ORB threads. When kind
// is given it takes precedence over plain.
pid_t startReader(const char* program, const std::string& ior_file, bool plain,
                  const char* kind = nullptr) {
  const char* option = kind != nullptr ? kind : (plain ? "plain" : nullptr);
  const pid_t reader = fork();
  if (reader == 0) {
    // A null option ends the argument list early. The child then sees three arguments, which
    // main() takes as the spinning reader.
    execl(program, program, "reader", ior_file.c_str(), option, static_cast<char*>(nullptr));
    // Reached when execl() fails. _exit() skips the exit handlers and stdio buffers inherited from
    // the parent.
    _exit(127);
  }
  return reader;
}

// Waits for the reader, connects the port and resolves the floor servant, then sends one sample
// each way. The reader's sample count therefore includes one write from before the timed rounds.
Writer startWriter(const char* program, const std::string& ior_file) {
  const auto [sink_ior, floor_ior] = readIors(ior_file);

  RTC::Manager* manager = startManager(program);
  coil::Properties profile(sourceSpec);
  manager->registerFactory(profile, RTC::Create<Source>, RTC::Delete<Source>);
  Writer w;
  w.source = dynamic_cast<Source*>(manager->createComponent("Source"));
  CORBA::ORB_var orb = theOrb();
  CORBA::Object_var sink_object = orb->string_to_object(sink_ior.c_str());
  RTCRemote::InPort_var sink = RTCRemote::InPort::_narrow(sink_object);
  RTCRemote::OutPort_var out = RTCRemote::OutPort::_narrow(coreOf(w.source->outPort).object());
  CORBA::String_var connection = out->connect(sink, RTCRemote::PropertyList());
  CORBA::Object_var floor_object = orb->string_to_object(floor_ior.c_str());
  w.floor = RTCRemote::InPort::_narrow(floor_object);
  // Encoded once, before the first stamp. The floor call resends these bytes unchanged, so it
  // bears no encoding cost, while each port write does.
  RTC::cdr::encode(w.source->outValue, w.stream);
  w.bytes.length(w.stream.bufSize());
  std::copy_n(static_cast<const CORBA::Octet*>(w.stream.bufPtr()), w.stream.bufSize(),
              w.bytes.get_buffer());
  w.floor->put(w.bytes);  // connect before measuring
  w.source->stampAndWrite();
  return w;
}

struct Figures {
  double median_us, p99_us, per_second;
};

// Sorts the caller's vector in place and needs at least one entry. For the default 20000 calls the
// median is entry 10000 and the p99 entry 19800. The rate comes from the burst's whole duration,
// not from the sum of the single calls.
Figures figures(std::vector<std::int64_t>& ns, std::int64_t total_ns) {
  std::sort(ns.begin(), ns.end());
  return Figures{ns[ns.size() / 2] / 1000.0, ns[ns.size() * 99 / 100] / 1000.0,
                 ns.size() * 1e9 / total_ns};
}

int runBoth(const char* program, int rounds) {
  const std::string ior_file = "/tmp/rtm_port_bench." + std::to_string(getpid()) + ".ior";
  const pid_t reader = startReader(program, ior_file, false);
  Writer w = startWriter(program, ior_file);
  std::vector<std::int64_t> port_ns, floor_ns;
  std::int64_t port_total = 0, floor_total = 0;
  // The two kinds alternate in bursts, so a slow change in the machine's load or clock speed falls
  // on both rather than on one.
  for (int round = 0; round < rounds; ++round) {
    std::int64_t start = monotonicNs();
    for (int i = 0; i < kBurst; ++i) {
      const std::int64_t t0 = monotonicNs();
      w.floor->put(w.bytes);
      floor_ns.push_back(monotonicNs() - t0);
    }
    // This total also holds the clock reads and the push_back of each call. The port loop carries
    // the same extra work.
    floor_total += monotonicNs() - start;
    start = monotonicNs();
    for (int i = 0; i < kBurst; ++i) {
      const std::int64_t t0 = monotonicNs();
      w.source->stampAndWrite();
      port_ns.push_back(monotonicNs() - t0);
    }
    port_total += monotonicNs() - start;
  }
  const Figures floor = figures(floor_ns, floor_total);
  const Figures port = figures(port_ns, port_total);
  std::printf("%d rounds of %d calls each, %u doubles (%u bytes on the wire per sample)\n", rounds,
              kBurst, kValues, static_cast<unsigned>(w.bytes.length()));
  std::printf("bare two-way call:  median %.1f us, p99 %.1f us, %.0f calls/s back to back\n",
              floor.median_us, floor.p99_us, floor.per_second);
  std::printf("OutPort::write():   median %.1f us, p99 %.1f us, %.0f writes/s back to back\n",
              port.median_us, port.p99_us, port.per_second);
  // Both ratios are arranged so that a value above 1 means the port is slower: the median is write
  // over bare, the throughput is bare over write.
  std::printf("ratio write/bare:   median %.2f, throughput %.2f\n",
              port.median_us / floor.median_us, floor.per_second / port.per_second);
  // The reader shares this standard output and prints its own line after SIGTERM. Flushing first
  // keeps the two reports in order when output goes to a file or pipe.
  std::fflush(stdout);
  kill(reader, SIGTERM);
  waitpid(reader, nullptr, 0);
  unlink(ior_file.c_str());
  RTC::Manager::instance()->terminate();
  RTC::Manager::instance()->runManager(false);
  return 0;
}

// Write time of each cycle, the cycles 1 ms apart.
std::vector<std::int64_t> writeCycles(Source& source, int cycles) {
  std::vector<std::int64_t> ns;
  auto next = std::chrono::steady_clock::now();
  for (int i = 0; i < cycles; ++i) {
    // Deadlines advance from the previous deadline, not from the current time. After a write of 5
    // ms the next few cycles run without sleeping until the schedule is caught up, so one stall
    // does not lower the average rate.
    next += std::chrono::milliseconds(1);
    const std::int64_t t0 = monotonicNs();
    source.stampAndWrite();
    ns.push_back(monotonicNs() - t0);
    std::this_thread::sleep_until(next);
  }
  return ns;
}

// Takes a copy, so sorting leaves the caller's cycle order alone. Showing the next to largest
// value beside the largest tells a single outlier from repeated stalls.
void printCycles(const char* what, std::vector<std::int64_t> ns) {
  std::sort(ns.begin(), ns.end());
  std::printf("%s median %.1f us, max %.1f us, next to max %.1f us\n", what,
              ns[ns.size() / 2] / 1000.0, ns.back() / 1000.0, ns[ns.size() - 2] / 1000.0);
}

// A Source in manager with one connection to each reader that wrote its references to ior_files.
Source* sourceConnectedTo(RTC::Manager* manager, const std::vector<std::string>& ior_files) {
  coil::Properties profile(sourceSpec);
  manager->registerFactory(profile, RTC::Create<Source>, RTC::Delete<Source>);
  Source* source = dynamic_cast<Source*>(manager->createComponent("Source"));
  CORBA::ORB_var orb = theOrb();
  RTCRemote::OutPort_var out = RTCRemote::OutPort::_narrow(coreOf(source->outPort).object());
  for (const std::string& ior_file : ior_files) {
    // Blocks until this reader has published its file, so every reader has come up by the time the
    // loop ends.
    CORBA::Object_var object = orb->string_to_object(readIors(ior_file).first.c_str());
    RTCRemote::InPort_var sink = RTCRemote::InPort::_narrow(object);
    CORBA::String_var connection = out->connect(sink, RTCRemote::PropertyList());
  }
  return source;
}

int runStall(const char* program, int cycles) {
  constexpr int kReaders = 3;
  std::vector<std::string> ior_files;
  std::vector<pid_t> readers;
  for (int i = 0; i < kReaders; ++i) {
    ior_files.push_back("/tmp/rtm_port_bench." + std::to_string(getpid()) + "." +
                        std::to_string(i) + ".ior");
    readers.push_back(startReader(program, ior_files.back(), true));
  }
  RTC::Manager* manager = startManager(program);
  Source* source = sourceConnectedTo(manager, ior_files);
  writeCycles(*source, 100);  // connections made, caches warm

  const std::vector<std::int64_t> before = writeCycles(*source, cycles);
  // A stopped process keeps its sockets open but answers nothing, so the writer faces a peer that
  // hangs rather than one that has gone away.
  kill(readers.back(), SIGSTOP);
  const std::vector<std::int64_t> after = writeCycles(*source, cycles);
  std::printf(
      "one writer, %d readers in %d processes, %d cycles of 1 ms each phase, "
      "dataport.call_timeout as the manager's default\n",
      kReaders, kReaders, cycles);
  printCycles("all readers running:    write", before);
  printCycles("one reader stopped:     write", after);
  // The limit is 10 ms in nanoseconds, ten cycle periods.
  const auto stalls =
      std::count_if(after.begin(), after.end(), [](std::int64_t ns) { return ns > 10000000; });
  std::printf("writes over 10 ms after the stop: %ld\n", static_cast<long>(stalls));
  std::fflush(stdout);

  // SIGKILL also ends a stopped process, whereas SIGTERM would stay pending until it was
  // continued.
  for (pid_t reader : readers) kill(reader, SIGKILL);
  for (pid_t reader : readers) waitpid(reader, nullptr, 0);
  for (const std::string& ior_file : ior_files) unlink(ior_file.c_str());
  manager->terminate();
  manager->runManager(false);
  return 0;
}

// Runs three phases over the same nine connections. Each one stops some readers, writes at 100 Hz
// for stop_seconds, continues them and times their recovery.
int runStopped(const char* program, double stop_seconds) {
  constexpr int kStoppable = 8;
  constexpr auto kPeriod = std::chrono::milliseconds(10);  // 100 Hz
  std::vector<std::string> ior_files;
  std::vector<pid_t> readers;
  std::vector<std::atomic<std::uint64_t>*> received;
  for (int i = 0; i <= kStoppable; ++i) {  // reader 0 keeps running
    ior_files.push_back("/tmp/rtm_port_bench." + std::to_string(getpid()) + "." +
                        std::to_string(i) + ".ior");
    // Entry i of received, readers and ior_files belongs to the same reader; the loops below rely
    // on that.
    received.push_back(sharedCounter(ior_files.back()));
    readers.push_back(startReader(program, ior_files.back(), false, "count"));
  }
  RTC::Manager* manager = startManager(program);
  Source* source = sourceConnectedTo(manager, ior_files);
  std::printf(
      "a 100 Hz writer, %d readers in their own processes, stopped for %.1f s, "
      "dataport.call_timeout as the manager's default\n",
      kStoppable + 1, stop_seconds);
  using Clock = std::chrono::steady_clock;
  for (const int stopped : {0, 1, kStoppable}) {
    for (int i = 1; i <= stopped; ++i) kill(readers[i], SIGSTOP);
    std::int64_t longest = 0;
    int writes = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(stop_seconds));
    auto next = start;
    while (Clock::now() < end) {
      const std::int64_t t0 = monotonicNs();
      source->stampAndWrite();
      longest = std::max(longest, monotonicNs() - t0);
      ++writes;
      next += kPeriod;
      std::this_thread::sleep_until(next);
    }
    // Measured rather than taken from stop_seconds, because the last write or sleep can run past
    // the end.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<std::uint64_t> before;
    // Counts are taken while the readers are still stopped, so any increase seen later happened
    // after SIGCONT.
    for (int i = 1; i <= stopped; ++i) before.push_back(received[i]->load());
    // -1 marks a reader that has not received yet, and is printed as "never" if it stays.
    std::vector<double> again(stopped, -1);
    const auto continued = Clock::now();
    for (int i = 1; i <= stopped; ++i) kill(readers[i], SIGCONT);
    // Keeps writing at the same pace so there is something to receive. Ends when all have
    // recovered or after 10 s, and is skipped when none were stopped. Counters are checked once
    // per period, so the times are about 10 ms coarse.
    for (int pending = stopped;
         pending > 0 && Clock::now() - continued < std::chrono::seconds(10);) {
      source->stampAndWrite();
      next += kPeriod;
      std::this_thread::sleep_until(next);
      for (int i = 1; i <= stopped; ++i)
        if (again[i - 1] < 0 && received[i]->load() > before[i - 1]) {
          again[i - 1] = std::chrono::duration<double>(Clock::now() - continued).count();
          --pending;
        }
    }
    // The rate appears twice because, against a target of 100 per second, writes per second and
    // percent are the same number.
    std::printf("%d stopped: %.1f writes/s (%.0f%% of 100), longest write %.2f ms", stopped,
                writes / seconds, writes / seconds, longest / 1e6);
    if (stopped > 0) {
      std::printf(", receiving again after");
      for (double s : again) std::printf(s < 0 ? " never" : " %.2f", s);
      std::printf(" s");
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  for (pid_t reader : readers) kill(reader, SIGKILL);
  for (pid_t reader : readers) waitpid(reader, nullptr, 0);
  for (const std::string& ior_file : ior_files) {
    unlink(ior_file.c_str());
    unlink((ior_file + ".n").c_str());
  }
  manager->terminate();
  manager->runManager(false);
  return 0;
}

// Expects a reader started separately on the same IOR file. startWriter() has already sent one
// sample each way, so a profile holds those calls too.
int runBurst(const char* program, const std::string& ior_file, int writes, bool floor_only) {
  Writer w = startWriter(program, ior_file);
  for (int i = 0; i < writes; ++i) {
    if (floor_only)
      w.floor->put(w.bytes);
    else
      w.source->stampAndWrite();
    // Paced, so that a connection's thread sends every sample, as it does for a reader that
    // keeps up; back to back, write() would mostly queue and drop.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  RTC::Manager::instance()->terminate();
  RTC::Manager::instance()->runManager(false);
  return 0;
}

}  // namespace

// Each mode checks its argument count and values itself, and whatever matches none falls through
// to the usage text. atoi() and atof() give 0 for text that is no number, so "stall abc" ends
// there as well.
int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "reader" && argc == 4 && std::string(argv[3]) == "count")
    return runReader(argv[0], argv[2], false, sharedCounter(argv[2]));
  if (mode == "reader" && (argc == 3 || (argc == 4 && std::string(argv[3]) == "plain")))
    return runReader(argv[0], argv[2], argc == 4);
  if (mode == "stopped" && (argc == 2 || (argc == 3 && std::atof(argv[2]) > 0)))
    return runStopped(argv[0], argc == 3 ? std::atof(argv[2]) : 2.0);
  if (mode == "stall" && (argc == 2 || (argc == 3 && std::atoi(argv[2]) > 0)))
    return runStall(argv[0], argc == 3 ? std::atoi(argv[2]) : 3000);
  // Any last word other than "floor" selects the port.
  if (mode == "writer" && argc == 5)
    return runBurst(argv[0], argv[2], std::atoi(argv[3]), std::string(argv[4]) == "floor");
  if (argc == 1 || (argc == 2 && std::atoi(argv[1]) > 0))
    return runBoth(argv[0], argc == 2 ? std::atoi(argv[1]) : 20);
  std::cerr << "usage: rtm_port_bench [ROUNDS] | stall [CYCLES] | stopped [SECONDS] | "
               "reader IOR_FILE [plain|count] | writer IOR_FILE WRITES port|floor"
            << std::endl;
  return 2;
}
