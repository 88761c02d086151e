// Stands in for VisanderInit in a copy of VisanderComp: registers the type with a factory that
// yields no instance, so the program's create-failure path runs as it would in the field.
#include <coil/Properties.h>

#include "Visander.h"

namespace {

RTC::RTObject_impl* noInstance(RTC::Manager*) { return nullptr; }
void deleteNothing(RTC::RTObject_impl*) {}

// clang-format off
const char* profileTable[] = {
    "implementation_id", "Visander",
    "type_name",         "Visander",
    "max_instance",      "1",
    ""};
// clang-format on

}  // namespace

extern "C" {

void VisanderInit(RTC::Manager* manager) {
  coil::Properties profile(profileTable);
  manager->registerFactory(profile, noInstance, deleteNothing);
}
}
