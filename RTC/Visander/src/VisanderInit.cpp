// The Visander component's profile and the init function that registers its factory.
#include <coil/Properties.h>

#include "Visander.h"

// clang-format off
static const char* moduleSpec[] = {
    "implementation_id",           "Visander",
    "type_name",                   "Visander",
    "description",                 "Image on Kinect",
    "version",                     "1.0.0",
    "vendor",                      "tevrin",
    "category",                    "Sensor",
    "activity_type",               "PERIODIC",
    "kind",                        "DataFlowComponent",
    "max_instance",                "1",
    "language",                    "C++",
    "lang_type",                   "compile",
    "conf.default.Output",         "raw,camera,jpeg",
    "conf.default.Size",           "480x270",
    "conf.__widget__.Output",      "checkbox",
    "conf.__widget__.Size",        "text",
    "conf.__constraints__.Output", "(raw,camera,jpeg)",
    "conf.__constraints__.Size",   "(240x135,480x270,960x540,1920x1080)",
    "conf.__type__.Output",        "string",
    "conf.__type__.Size",          "string",
    ""};
// clang-format on

// Read the table up to its empty string, however long it is.
const long READ_TO_END = 2147483647;

extern "C" {

void VisanderInit(RTC::Manager* manager) {
  coil::Properties profile(moduleSpec, READ_TO_END);
  manager->registerFactory(profile, RTC::Create<Visander>, RTC::Delete<Visander>);
}
}
