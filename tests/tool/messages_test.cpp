// The message table covers every code of the library, and a failure line
// names the file concerned and the code.
#include <set>

#include <gtest/gtest.h>

#include "base/result_codes.h"
#include "cli/messages.h"

namespace {

using namespace tamomakemenu;

TEST(ToolMessages, EveryResultCodeHasAMessage) {
    for (uint32_t code : tamo::kAllResultCodes) {
        EXPECT_FALSE(ReasonFor(code).empty()) << "no message for 0x" << std::hex << code;
    }
}

TEST(ToolMessages, TheTableHoldsOnlyRealCodesOnce) {
    const std::set<uint32_t> real(std::begin(tamo::kAllResultCodes), std::end(tamo::kAllResultCodes));
    std::set<uint32_t> seen;
    for (uint32_t code : CodesWithMessages()) {
        EXPECT_TRUE(real.count(code) == 1) << "0x" << std::hex << code << " is no code of the library";
        EXPECT_TRUE(seen.insert(code).second) << "0x" << std::hex << code << " is in the table twice";
    }
}

struct LineCase {
    uint32_t code;
    Step step;
    int videoNumber;
    const char* expected;
};

TEST(ToolMessages, TheLineNamesTheFileAndTheCode) {
    const MenuFiles files{"bg.png", {"a.mp4", "b.mp4", "c.mp4"}, "out.mpg"};
    const std::vector<LineCase> cases = {
        {0x00C2B002, Step::Video, 2, "video 2 'b.mp4': the file does not exist or is empty (error 0x00C2B002)"},
        {0x00B6B001, Step::Background, 0, "background picture 'bg.png': the file cannot be opened"},
        {0x02DDB001, Step::Make, 0, "output file 'out.mpg': the file cannot be created"},
        {0x02A8B001, Step::Make, 0, "background picture 'bg.png': the menu has no background picture"},
        {0x033AB001, Step::Make, 0, "video 1 'a.mp4': its pictures cannot be scaled"},
        {0x03AEB001, Step::Make, 0, "one of the videos 2 to 3: its pictures cannot be scaled"},
        {0x12345678, Step::Video, 1, "video 1 'a.mp4': the library reported an error this tool does not know "
                                     "(error 0x12345678)"},
        {0, Step::Background, 0, "background picture 'bg.png': the library gave no reason (error 0x00000000)"},
    };
    for (const LineCase& c : cases) {
        const std::string line = DescribeFailure(c.code, c.step, c.videoNumber, files);
        EXPECT_EQ(line.find(c.expected), 0u) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}

}  // namespace
