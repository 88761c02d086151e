// Stands in for a component's init function in a copy of its program: registers the type with a
// factory that yields no instance, so that the program's create-failure path runs as it would in
// the field. NO_INSTANCE_TYPE names the type and NO_INSTANCE_INIT the init function it replaces.
#include <coil/Properties.h>
#include <rtm/Manager.h>

namespace {

RTC::RTObject_impl* noInstance(RTC::Manager*) { return nullptr; }
void deleteNothing(RTC::RTObject_impl*) {}

const char* profileTable[] = {"implementation_id", NO_INSTANCE_TYPE, "type_name", NO_INSTANCE_TYPE,
                              ""};

}  // namespace

extern "C" void NO_INSTANCE_INIT(RTC::Manager* manager) {
  coil::Properties profile(profileTable);
  manager->registerFactory(profile, noInstance, deleteNothing);
}
