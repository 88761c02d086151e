/*
 * A pump between the component's ports and the serial link, run once per execution cycle.
 * Activation derives the kinematic factors, zeroes the pose and starts the link, whose sender and
 * receiver threads then work beside the cycle. Each cycle turns the newest velocity sample into
 * wheel values, queues them, and folds the sensor records waiting in the link into the pose it
 * publishes. Deactivation and destruction share stopLink(), with linkRunning telling the
 * destructor whether it is still due.
 */
#include "KestroRTC.h"

#include <iostream>

#include "Kinematics.h"
#include "SerialIOWindows.h"

namespace {

const int IN_PORT_BUFFER = 64;  // [samples]

}  // namespace

KestroRTC::KestroRTC(RTC::Manager* manager)
    : RTC::DataFlowComponentBase(manager),
      refVelPort("refVel", refVelValue, IN_PORT_BUFFER, false, false, 0, 0),
      odometryPosePort("odometryPose", odometryPoseValue),
      serialIO(nullptr),
      lastLeft(0),
      lastRight(0),
      linkRunning(false) {
  serialIO = new Kestro::SerialIOWindows();
}

KestroRTC::~KestroRTC() {
  if (serialIO) {
    // No link thread may outlive the link object, nor the base keep the last command.
    if (linkRunning) stopLink();
    delete serialIO;
  }
}

RTC::ReturnCode_t KestroRTC::onInitialize() {
  std::cout << "KestroRTC::onInitialize()" << std::endl;
  addInPort(refVelPort.getName(), refVelPort);
  addOutPort(odometryPosePort.getName(), odometryPosePort);
  bindParameter("serialPortName", serialPortName, "COM13");
  bindParameter("wheelRadius", wheelRadius, "0.062");
  bindParameter("axleTrack", axleTrack, "0.400");
  bindParameter("rotEncoderResolution", rotEncoderResolution, "800");
  bindParameter("wheelGearRatio", wheelGearRatio, "15");
  return RTC::RTC_OK;
}

RTC::ReturnCode_t KestroRTC::onActivated(RTC::UniqueId /*exec_handle*/) {
  // Computed on activation, so a parameter changed while inactive takes effect at the next start.
  // The defaults give 0.2 m, about 0.0000162 m per count and 7.1424.
  halfTrack = Kestro::halfTrackFor(axleTrack);
  halfDistPerCount = Kestro::halfDistPerCountFor(wheelRadius, rotEncoderResolution, wheelGearRatio);
  cmdScale = Kestro::cmdScaleFor(wheelRadius);
  resetPose(odometryPoseValue.data);
  // Commands that came while inactive are stale.
  while (!refVelPort.isEmpty()) refVelPort.read();
  if (serialIO->start(serialPortName.c_str()) != Kestro::LINK_OK) {
    std::cerr << "Failed to start communication on " << serialPortName << std::endl;
    return RTC::RTC_ERROR;
  }
  linkRunning = true;
  return RTC::RTC_OK;
}

RTC::ReturnCode_t KestroRTC::onDeactivated(RTC::UniqueId /*exec_handle*/) {
  stopLink();
  return RTC::RTC_OK;
}

RTC::ReturnCode_t KestroRTC::onExecute(RTC::UniqueId /*exec_handle*/) {
  bool newCommand = false;
  // Drains the port; each read overwrites refVelValue, so only the last sample sets the speed.
  while (refVelPort.isNew()) {
    refVelPort.read();
    newCommand = true;
  }
  if (newCommand) vel2DToRotVel(refVelValue.data.vx, refVelValue.data.va, lastLeft, lastRight);
  // Sent in cycles without a new sample too, which repeats the last wheel values.
  serialIO->sendRotVelCmd(lastLeft, lastRight);
  while (serialIO->getSensorData(sensorData) == Kestro::LINK_OK)
    updateOdometry(sensorData, odometryPoseValue.data);
  setTimestamp(odometryPoseValue);
  odometryPosePort.write();
  return RTC::RTC_OK;
}

void KestroRTC::stopLink() {
  // Has to precede stop(), which writes the commands still queued before it ends the threads.
  serialIO->sendRotVelCmd(0, 0);
  // Records that arrived since the last cycle are not part of the pose.
  while (serialIO->getSensorData(sensorData) == Kestro::LINK_OK) continue;
  serialIO->stop();
  linkRunning = false;
}

int KestroRTC::vel2DToRotVel(double vx, double va, int& left, int& right) {
  Kestro::velocityToWheelValues(vx, va, halfTrack, wheelRadius, cmdScale, Kestro::ROT_VEL_CMD_MIN,
                                Kestro::ROT_VEL_CMD_MAX, left, right);
  return 0;
}

void KestroRTC::updateOdometry(const Kestro::BaseSensorData& sensorData, RTC::Pose2D& pose) {
  // Order matters: each step starts from the heading the previous one left.
  for (int i = 0; i < Kestro::SAMPLES_PER_PACKET; ++i)
    Kestro::advancePose(sensorData.leftEncoderDelta[i], sensorData.rightEncoderDelta[i], halfTrack,
                        halfDistPerCount, pose.position.x, pose.position.y, pose.heading);
}

void KestroRTC::resetPose(RTC::Pose2D& pose) {
  pose.position.x = 0.0;
  pose.position.y = 0.0;
  pose.heading = 0.0;
}
