// Time stamps of samples: the system clock as setTimestamp writes it, and stamping the tm of the
// types that have one. Used by the ports for a connection's timestamp_policy.
#ifndef RTM_TIMESTAMP_H
#define RTM_TIMESTAMP_H

#include <rtm/idl/BasicDataTypeSkel.h>

#include <chrono>
#include <type_traits>

namespace RTC {
namespace stamp {

// Seconds and nanoseconds (at microsecond resolution) of the system clock.
inline void now(CORBA::ULong& sec, CORBA::ULong& nsec) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count();
  sec = static_cast<CORBA::ULong>(usec / 1000000);
  nsec = static_cast<CORBA::ULong>((usec % 1000000) * 1000);
}

// True for data types with a member tm of type RTC::Time (every Timed... type).
template <class T, class = void>
struct IsTimed : std::false_type {};
template <class T>
struct IsTimed<T,
               typename std::enable_if<std::is_same<
                   typename std::decay<decltype(std::declval<T&>().tm)>::type, Time>::value>::type>
    : std::true_type {};

template <class T>
void stampIfTimed(T& value, std::true_type) {
  now(value.tm.sec, value.tm.nsec);
}
template <class T>
void stampIfTimed(T&, std::false_type) {}

// Stamps value.tm with the system clock; a type without tm is left as it is.
template <class T>
void stampIfTimed(T& value) {
  stampIfTimed(value, IsTimed<T>());
}

}  // namespace stamp
}  // namespace RTC

#endif
