// The link's helpers around Win32: the line settings and the error reports.
#include <gtest/gtest.h>

#include <cstring>

#include "SerialIOSupport.h"
#include "link_test_support.h"

namespace Kestro {
namespace {

TEST(SerialSupport, LineSettingsKeepWhatTheyDoNotName) {
  DCB dcb;
  // Every bit starts as one, so a field that setupDcb leaves alone cannot pass for one it cleared:
  // the two-bit fRtsControl begins as 3 and must end as RTS_CONTROL_DISABLE, 0.
  std::memset(&dcb, 0xFF, sizeof dcb);
  dcb.DCBlength = sizeof dcb;
  dcb.fBinary = TRUE;
  // EVENPARITY is 2, which neither the 0xFF fill nor a reset to NOPARITY, 0, would leave, so
  // finding it below shows the field was kept.
  dcb.Parity = EVENPARITY;
  setupDcb(dcb);
  EXPECT_EQ(115200u, dcb.BaudRate);
  EXPECT_EQ(8, dcb.ByteSize);
  EXPECT_EQ(ONESTOPBIT, dcb.StopBits);
  EXPECT_EQ(TRUE, dcb.fOutxCtsFlow);
  EXPECT_EQ(RTS_CONTROL_DISABLE, dcb.fRtsControl);
  EXPECT_EQ(DTR_CONTROL_DISABLE, dcb.fDtrControl);
  const DWORD offFlags[] = {
      dcb.fParity,       dcb.fOutxDsrFlow, dcb.fDsrSensitivity, dcb.fTXContinueOnXoff,
      dcb.fOutX,         dcb.fInX,         dcb.fErrorChar,      dcb.fNull,
      dcb.fAbortOnError, dcb.fDummy2,      dcb.wReserved,       dcb.wReserved1,
      dcb.XonLim,        dcb.XoffLim};
  for (DWORD flag : offFlags) EXPECT_EQ(0u, flag);
  const char chars[] = {dcb.XonChar, dcb.XoffChar, dcb.ErrorChar, dcb.EofChar, dcb.EvtChar};
  for (char c : chars) EXPECT_EQ(0, c);
  EXPECT_EQ(sizeof dcb, dcb.DCBlength);  // as read from the port
  EXPECT_EQ(TRUE, dcb.fBinary);
  EXPECT_EQ(EVENPARITY, dcb.Parity);
}

TEST(SerialSupport, ErrorReportsCarryTheSystemTextOrTheCode) {
  linktest::OutputCapture capture;
  // The last error is per thread and other system calls may overwrite it, so it is set directly
  // before the report.
  SetLastError(ERROR_FILE_NOT_FOUND);
  printLastError("here");
  SetLastError(987654);  // a code the system has no text for
  printLastError("there");
  closeHandle(INVALID_HANDLE_VALUE);  // the process pseudo-handle: nothing to report
  closeHandle(reinterpret_cast<HANDLE>(0x1234));
  capture.finish();
  // System texts bring their own \r\n and the report adds \n; the fallback with the number ends in
  // \n alone.
  EXPECT_EQ(
      "here: The system cannot find the file specified.\r\n\n"
      "there: Unknown error 987654\n"
      "On closing a handle: The handle is invalid.\r\n\n",
      capture.finalOut());
}

}  // namespace
}  // namespace Kestro
