// RTC::DataFlowComponentBase: base class of periodic data-flow components.
#ifndef RTM_DATAFLOWCOMPONENTBASE_H
#define RTM_DATAFLOWCOMPONENTBASE_H

#include <rtm/Factory.h>
#include <rtm/RTC.h>
#include <rtm/RTObject.h>

namespace RTC {

class DataFlowComponentBase : public RTObject_impl {
 public:
  explicit DataFlowComponentBase(Manager* manager) : RTObject_impl(manager) {}
  virtual ~DataFlowComponentBase() {}
};

}  // namespace RTC

#endif
