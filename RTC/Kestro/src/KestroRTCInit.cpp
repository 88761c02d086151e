// The KestroRTC component's profile and the init function that registers its factory.
#include <coil/Properties.h>

#include "KestroRTC.h"

// clang-format off
static const char* moduleSpec[] = {
    "implementation_id",                 "KestroRTC",
    "type_name",                         "KestroRTC",
    "description",                       "Kestro Component",
    "version",                           "1.0",
    "vendor",                            "Not available",
    "category",                          "VehicleDriver",
    "activity_type",                     "SPORADIC",
    "kind",                              "DataFlowComponent",
    "max_instance",                      "10",
    "language",                          "C++",
    "lang_type",                         "compile",
    "conf.default.serialPortName",       "COM13",
    "conf.default.wheelRadius",          "0.062",
    "conf.default.axleTrack",            "0.400",
    "conf.default.rotEncoderResolution", "800",
    "conf.default.wheelGearRatio",       "15",
    ""};
// clang-format on

// Read the table up to its empty string, however long it is.
const long READ_TO_END = 2147483647;

extern "C" {

void KestroRTCInit(RTC::Manager* manager) {
  coil::Properties profile(moduleSpec, READ_TO_END);
  manager->registerFactory(profile, RTC::Create<KestroRTC>, RTC::Delete<KestroRTC>);
}
}
