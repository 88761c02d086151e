// Common definitions of the middleware: result codes, execution-context ids and DLL_EXPORT.
#ifndef RTM_RTC_H
#define RTM_RTC_H

#include <rtm/idl/RTCSkel.h>

// Marks a module's init function for export; symbols are exported by default on Linux.
#ifdef _WIN32
#define DLL_EXPORT __declspec(dllexport)
#else
#define DLL_EXPORT
#endif

#endif
