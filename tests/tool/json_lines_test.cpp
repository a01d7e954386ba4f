// The JSON lines' texts: well-formed UTF-8 kept, every other byte read as
// Latin-1, so that the JSON library always gets valid UTF-8.
#include <gtest/gtest.h>

#include "cli/run/json_lines.h"

namespace {

using tamomakemenu::AsUtf8;

TEST(ToolJsonLines, EveryByteBecomesACharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"d\xc3\xa9j\xc3\xa0", "d\xc3\xa9j\xc3\xa0"},            // UTF-8 as it is
        {"\xf0\x9f\x8e\xac", "\xf0\x9f\x8e\xac"},                // four bytes
        {"\xff", "\xc3\xbf"},                                     // never UTF-8
        {"\xc3", "\xc3\x83"},                                     // cut short
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                         // overlong
        {"\xe0\x80\xaf", "\xc3\xa0\xc2\x80\xc2\xaf"},             // overlong in three bytes
        {"\xf0\x80\x80\xaf", "\xc3\xb0\xc2\x80\xc2\x80\xc2\xaf"},  // overlong in four bytes
        {"\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},  // past U+10FFFF
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},             // a surrogate
        {"\xe9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},                   // Latin-1 beside UTF-8
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(AsUtf8(text), expected) << text;
}

TEST(ToolJsonLines, TheLastLineSaysStatusOutputAndOnFailureCodeAndMessage) {
    EXPECT_EQ(tamomakemenu::JsonOutcomeLine(0, "m.vob", std::nullopt, "wrote"), R"({"status":0,"output":"m.vob"})");
    EXPECT_EQ(tamomakemenu::JsonOutcomeLine(1, "m\"\n.vob", 0x00C2B002u, "video 1 'a\\b'"),
              R"({"status":1,"output":"m\"\n.vob","code":"0x00C2B002","message":"video 1 'a\\b'"})");
    EXPECT_EQ(tamomakemenu::JsonOutcomeLine(2, "", std::nullopt, "unknown option -x"),
              R"({"status":2,"output":"","code":null,"message":"unknown option -x"})");
}

}  // namespace
