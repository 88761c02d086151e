// abortsAfterPrinting over small shell programs that end in each way it tells apart.
#include <proc_testing/ComponentChecks.h>
#include <proc_testing/ProcTesting.h>
#include <sys/stat.h>

namespace {

// Against the first case, each other one breaks a single condition: the way of ending, the
// message's place at the end of stderr, or the silence on stdout.
TEST(ComponentChecks, AbortsAfterPrintingHoldsOnlyForTheMessageLastAndAnAbort) {
  const struct {
    const char* what;
    const char* script;
    bool holds;
  } cases[] = {
      {"message, abort", "echo start >&2; echo 'create failed.' >&2; kill -ABRT $$", true},
      {"message, exit", "echo 'create failed.' >&2; exit 1", false},
      {"message not last", "echo 'create failed.' >&2; echo more >&2; kill -ABRT $$", false},
      {"output on stdout", "echo hello; echo 'create failed.' >&2; kill -ABRT $$", false},
  };
  proc_testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string program = dir.file("program");
    proc_testing::writeFile(program, std::string("#!/bin/sh\n") + c.script + "\n");
    // The script is started directly as a program, so it needs the execute bit.
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    // Converting the result to bool lets a negative outcome be expected instead of failing the
    // test.
    EXPECT_EQ(static_cast<bool>(proc_testing::abortsAfterPrinting(program, "create failed.\n")),
              c.holds);
  }
}

}  // namespace
