// Stands in for KestroRTCInit in a copy of kestrortccomp: registers the type with a factory that
// yields no instance, so that the program's create-failure path runs as it would in the field.
#include "KestroRTC.h"

namespace {

RTC::RTObject_impl* noInstance(RTC::Manager*) { return nullptr; }
void deleteNothing(RTC::RTObject_impl*) {}

// clang-format off
const char* profileTable[] = {
    "implementation_id", "KestroRTC",
    "type_name", "KestroRTC",
    "max_instance", "10",
    ""};
// clang-format on

}  // namespace

extern "C" {
void KestroRTCInit(RTC::Manager* manager) {
  coil::Properties profile(profileTable);
  manager->registerFactory(profile, noInstance, deleteNothing);
}
}
