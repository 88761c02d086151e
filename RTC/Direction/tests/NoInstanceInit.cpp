// Stands in for DirectionInit in a copy of Azimorex: registers the type with a factory that yields
// no instance, so the program's create-failure path runs exactly as it would in the field.
#include <coil/Properties.h>

#include "Direction.h"

namespace {

RTC::RTObject_impl* noInstance(RTC::Manager*) { return nullptr; }
void deleteNothing(RTC::RTObject_impl*) {}

// clang-format off
const char* profileTable[] = {
    "implementation_id", "Direction",
    "type_name",         "Direction",
    "max_instance",      "1",
    ""};
// clang-format on

}  // namespace

extern "C" {

void DirectionInit(RTC::Manager* manager) {
  coil::Properties profile(profileTable);
  manager->registerFactory(profile, noInstance, deleteNothing);
}
}
