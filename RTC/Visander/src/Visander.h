// Visander: reads colour, body and face frames of the sensor, shows the colour image and an
// annotated copy, and publishes the head rotation of up to six faces on "FaceAngle".
#ifndef VISANDER_VISANDER_H
#define VISANDER_VISANDER_H

// The data types come before the port templates that need their operators.
#include <rtm/ext/CameraCommonInterfaceSkel.h>
#include <rtm/idl/BasicDataTypeSkel.h>

#include <rtm/DataFlowComponentBase.h>
#include <rtm/DataOutPort.h>
#include <rtm/Manager.h>

#include <string>

class Visander : public RTC::DataFlowComponentBase {
 public:
  explicit Visander(RTC::Manager* manager);
  ~Visander() override;

  RTC::ReturnCode_t onInitialize() override;
  RTC::ReturnCode_t onActivated(RTC::UniqueId exec_handle) override;
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId exec_handle) override;
  RTC::ReturnCode_t onExecute(RTC::UniqueId exec_handle) override;
  RTC::ReturnCode_t onReset(RTC::UniqueId exec_handle) override;

 private:
  void drawColorFrame();
  void updateBodyFrame();
  void updateFaceFrame();

  // Bound to the parameters "Output" and "Size"; offered to configuration tools, read by nobody.
  std::string output;
  std::string size;

  Img::TimedCameraImage cameraImageValue;
  RTC::OutPort<Img::TimedCameraImage> cameraImagePort;
  RTC::TimedDoubleSeq faceAngleValue;
  RTC::OutPort<RTC::TimedDoubleSeq> faceAnglePort;
  RTC::TimedBooleanSeq facepropertyValue;
  RTC::OutPort<RTC::TimedBooleanSeq> facepropertyPort;
};

extern "C" {
DLL_EXPORT void VisanderInit(RTC::Manager* manager);
}

#endif
