// The Motion component's profile and the init function that registers its factory.
#include <coil/Properties.h>

#include "Motion.h"

// clang-format off
static const char* moduleSpec[] = {
    "implementation_id", "Motion",
    "type_name",         "Motion",
    "description",       "Pendarix",
    "version",           "1.0.0",
    "vendor",            "quornet",
    "category",          "Category",
    "activity_type",     "PERIODIC",
    "kind",              "DataFlowComponent",
    "max_instance",      "1",
    "language",          "C++",
    "lang_type",         "compile",
    ""};
// clang-format on

// Read the table up to its empty string, however long it is.
const long READ_TO_END = 2147483647;

extern "C" {

void MotionInit(RTC::Manager* manager) {
  coil::Properties profile(moduleSpec, READ_TO_END);
  manager->registerFactory(profile, RTC::Create<Motion>, RTC::Delete<Motion>);
}
}
