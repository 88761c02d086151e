// The Trevolo component's profile and the init function that registers its factory.
#include <coil/Properties.h>

#include "Trevolo.h"

// clang-format off
static const char* moduleSpec[] = {
    "implementation_id", "Trevolo",
    "type_name",         "Trevolo",
    "description",       "Trevolo component",
    "version",           "1.0.0",
    "vendor",            "quornt",
    "category",          "Category",
    "activity_type",     "PERIODIC",
    "kind",              "DataFlowComponent",
    "max_instance",      "1",
    "language",          "C++",
    "lang_type",         "compile",
    "conf.default.kinect",         "0",
    "conf.__widget__.kinect",      "radio",
    "conf.__constraints__.kinect", "(0,1)",
    "conf.__type__.kinect",        "double",
    ""};
// clang-format on

// Read the table up to its empty string, however long it is.
const long READ_TO_END = 2147483647;

extern "C" {

void TrevoloInit(RTC::Manager* manager) {
  coil::Properties profile(moduleSpec, READ_TO_END);
  manager->registerFactory(profile, RTC::Create<Trevolo>, RTC::Delete<Trevolo>);
}
}
