// The names the library gives Windows' wide functions: UTF-8 made UTF-16,
// a narrow call's unconverted bytes read in the ANSI code page (1252 in the
// tests' prefix), and a long name in the "\\?\" form, which Windows takes
// past MAX_PATH (Wine takes long names in any form, so only this shows it).
#include <string>

#include <gtest/gtest.h>

#include "platform/system_name_win32.h"

namespace {

using tamo::platform::SystemName;

const std::string kLongTail = std::string(300, 'a') + ".avi";
const std::wstring kLongTailWide = std::wstring(300, L'a') + L".avi";

TEST(SystemName, AShortNameIsItsUtf16) {
    EXPECT_EQ(SystemName("C:\\m\\\xE6\x97\xA5\xE6\x9C\xAC \xCE\xB1.avi"), L"C:\\m\\\u65E5\u672C \u03B1.avi");
    EXPECT_EQ(SystemName("clip.avi"), L"clip.avi");
    EXPECT_EQ(SystemName("\\\\?\\C:\\clip.avi"), L"\\\\?\\C:\\clip.avi");
}

TEST(SystemName, BytesThatAreNoUtf8AreReadInTheAnsiCodePage) {
    EXPECT_EQ(SystemName("C:\\caf\xE9.avi"), L"C:\\caf\u00E9.avi");
}

TEST(SystemName, ALongNameTakesTheLongForm) {
    struct Case {
        std::string name;
        std::wstring system;
    } const cases[] = {
        {"C:\\m\\" + kLongTail, L"\\\\?\\C:\\m\\" + kLongTailWide},
        {"C:/m/" + kLongTail, L"\\\\?\\C:\\m\\" + kLongTailWide},
        {"C:\\m\\x\\..\\" + kLongTail, L"\\\\?\\C:\\m\\" + kLongTailWide},
        {"\\\\server\\share\\" + kLongTail, L"\\\\?\\UNC\\server\\share\\" + kLongTailWide},
        {"\\\\?\\C:\\m\\" + kLongTail, L"\\\\?\\C:\\m\\" + kLongTailWide},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemName(c.name.c_str()), c.system) << c.name.substr(0, 20);
}

TEST(SystemName, ALongRelativeNameIsMadeAbsolute) {
    const std::wstring system = SystemName(kLongTail.c_str());
    EXPECT_EQ(system.rfind(L"\\\\?\\", 0), 0u);
    EXPECT_EQ(system.find(L":\\"), 5u);  // \\?\X:\...
    ASSERT_GT(system.size(), kLongTailWide.size());
    EXPECT_EQ(system.substr(system.size() - kLongTailWide.size()), kLongTailWide);
}

}  // namespace
