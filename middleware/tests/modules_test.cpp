// The two forms of a manager.modules.preload entry, and what is refused.
#include "Modules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: an entry and the two parts expected from it, or null for both when the
// entry must be refused.
struct EntryCase {
  const char* name;
  const char* entry;
  const char* file;  // null: refused
  const char* initFunction;
};

// GoogleTest finds this overload by the argument's type and prints the entry itself when it
// describes a parameter.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.entry; }

class PreloadEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(PreloadEntry, NamesTheFileAndItsInitFunctionOrIsRefused) {
  std::string error;
  const auto parsed = RTC::parseModuleEntry(GetParam().entry, error);
  // The null file name selects the branch for refused entries, which also checks that the message
  // quotes the entry unchanged.
  if (GetParam().file == nullptr) {
    ASSERT_FALSE(parsed);
    EXPECT_EQ(error, std::string("manager.modules.preload: \"") + GetParam().entry +
                         "\" is neither a module file name nor file.so(InitFunction); not loaded");
    return;
  }
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->file, GetParam().file);
  EXPECT_EQ(parsed->initFunction, GetParam().initFunction);
}

// Without parentheses the init function comes from the file name: "/opt/rtc/lib/Visander.so" loses
// its directory and ".so" and gains "Init". Blanks around a name in parentheses are dropped, so "(
// _Init2 )" gives "_Init2", while a blank inside it or a leading digit is refused. The lambda
// turns the first field into the test's name suffix, so that field must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Entries, PreloadEntry,
    testing::Values(EntryCase{"PlainFile", "Trevolo.so", "Trevolo.so", "TrevoloInit"},
                    EntryCase{"PlainPath", "/opt/rtc/lib/Visander.so", "/opt/rtc/lib/Visander.so",
                              "VisanderInit"},
                    EntryCase{"NamedInit", "kestrortc.so(KestroRTCInit)", "kestrortc.so",
                              "KestroRTCInit"},
                    EntryCase{"NamedInitPathBlanks", "/opt/x.y/kestrortc.so( _Init2 )",
                              "/opt/x.y/kestrortc.so", "_Init2"},
                    EntryCase{"ColonForm", "kestrortc.so:KestroRTCInit", nullptr, nullptr},
                    EntryCase{"EmptyInit", "kestrortc.so()", nullptr, nullptr},
                    EntryCase{"Unclosed", "kestrortc.so(KestroRTCInit", nullptr, nullptr},
                    EntryCase{"TrailingText", "kestrortc.so(KestroRTCInit)x", nullptr, nullptr},
                    EntryCase{"BlankInInit", "kestrortc.so(Kestro RTCInit)", nullptr, nullptr},
                    EntryCase{"DigitFirst", "kestrortc.so(2Init)", nullptr, nullptr},
                    EntryCase{"NoFile", "(KestroRTCInit)", nullptr, nullptr}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

}  // namespace
