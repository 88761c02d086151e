// The vehicle driver component: velocity commands on "refVel" become wheel commands for the
// two-wheeled base over its serial link, and the base's encoder packets become the odometry pose
// published on "odometryPose".
#ifndef KESTRORTC_H
#define KESTRORTC_H

#include <rtm/idl/BasicDataTypeSkel.h>
#include <rtm/idl/ExtendedDataTypesSkel.h>
// The data types come first: the port templates need their CORBA::Any operators.
#include <rtm/DataFlowComponentBase.h>
#include <rtm/DataInPort.h>
#include <rtm/DataOutPort.h>
#include <rtm/Manager.h>

#include <string>

#include "BaseFrameCodec.h"
#include "SerialIOIface.h"

class KestroRTC : public RTC::DataFlowComponentBase {
 public:
  explicit KestroRTC(RTC::Manager* manager);
  ~KestroRTC() override;

  RTC::ReturnCode_t onInitialize() override;
  RTC::ReturnCode_t onActivated(RTC::UniqueId exec_handle) override;
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId exec_handle) override;
  RTC::ReturnCode_t onExecute(RTC::UniqueId exec_handle) override;

 private:
  // Left and right wheel values for forward speed vx [m/s] and turn rate va [rad/s]; always 0.
  int vel2DToRotVel(double vx, double va, int& left, int& right);
  // Advances the pose by the record's 16 encoder samples, in order.
  void updateOdometry(const Kestro::BaseSensorData& sensorData, RTC::Pose2D& pose);
  void resetPose(RTC::Pose2D& pose);
  // Queues the stop command, drops the records not yet taken and stops the link.
  void stopLink();

  std::string serialPortName;
  double wheelRadius;           // [m]
  double axleTrack;             // [m]
  double rotEncoderResolution;  // [counts per encoder revolution]
  double wheelGearRatio;        // [encoder revolutions per wheel revolution]

  RTC::InPort<RTC::TimedVelocity2D> refVelPort;
  RTC::OutPort<RTC::TimedPose2D> odometryPosePort;

  Kestro::SerialIOIface* serialIO;
  Kestro::BaseSensorData sensorData;

  RTC::TimedVelocity2D refVelValue;
  RTC::TimedPose2D odometryPoseValue;

  double halfDistPerCount;  // [m per count]
  double cmdScale;          // [wheel value per rad/s]
  double halfTrack;         // [m]

  int lastLeft;
  int lastRight;

  // Between a start that succeeded and its stop; the destructor stops a link left running.
  bool linkRunning;
};

extern "C" {
DLL_EXPORT void KestroRTCInit(RTC::Manager* manager);
}

#endif  // KESTRORTC_H
