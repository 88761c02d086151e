// ERROR_CHECK: a sensor call that returns anything but S_OK becomes a std::runtime_error naming the
// call as written and its result in hexadecimal.
#ifndef VISANDER_ERRORCHECK_H
#define VISANDER_ERRORCHECK_H

#include <Kinect.h>

#include <string>

// The failure text: "failed", an ideographic space, the call text, a blank, the result's 32-bit
// pattern in lowercase hexadecimal and a newline.
std::string errorCheckMessage(const char* callText, HRESULT result);

// Throws std::runtime_error carrying errorCheckMessage() unless result is S_OK.
void throwUnlessOk(HRESULT result, const char* callText);

// The call is evaluated exactly once; its text is kept as written at the call site.
#define ERROR_CHECK(call) throwUnlessOk((call), #call)

#endif
