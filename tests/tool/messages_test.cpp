// The message table covers every code of the library, and a failure line
// names the file concerned and the code.
#include <cstdio>
#include <set>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include "base/result_codes.h"
#include "cli/messages.h"

namespace {

using namespace tamomakemenu;

// This test and the next pin the match in both directions: here each code must have a text, there
// each entry of the table must be a code. A code added to the library without a text fails here,
// and the hexadecimal value printed is the one to add.
TEST(ToolMessages, EveryResultCodeHasAMessage) {
    for (uint32_t code : tamo::kAllResultCodes) {
        EXPECT_FALSE(ReasonFor(code).empty()) << "no message for 0x" << std::hex << code;
    }
}

TEST(ToolMessages, TheTableHoldsOnlyRealCodesOnce) {
    // A set gives the membership test below; the order of the codes plays no part.
    const std::set<uint32_t> real(std::begin(tamo::kAllResultCodes), std::end(tamo::kAllResultCodes));
    std::set<uint32_t> seen;
    for (uint32_t code : CodesWithMessages()) {
        EXPECT_TRUE(real.count(code) == 1) << "0x" << std::hex << code << " is no code of the library";
        // insert() returns false in its second member when the code was already there, which is
        // how a duplicate shows.
        EXPECT_TRUE(seen.insert(code).second) << "0x" << std::hex << code << " is in the table twice";
    }
}

// The videos count from 1 here; 0 stands where the step concerns no single video.
struct LineCase {
    uint32_t code;
    Step step;
    int videoNumber;
    const char* expected;
};

TEST(ToolMessages, TheLineNamesTheFileAndTheCode) {
    const MenuFiles files{"bg.png", {"a.mp4", "b.mp4", "c.mp4"}, "out.mpg"};
    // The step alone does not settle which file is named. Under Step::Make the code decides
    // between the output, the background, video 1 and the videos after it, and three videos are
    // listed so that "2 to 3" is a real range.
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
        // Position 0 means the line begins with the expected text. What follows is free, so some
        // rows leave out the error code at the end.
        EXPECT_EQ(line.find(c.expected), 0u) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}

// Some encoders refuse every menu for its B-frames: the kind of output says
// so better than the code.
TEST(ToolMessages, AnEncoderWithoutBFramesIsNamedAsTheCause) {
    // The capitals in the extension check that its case does not matter.
    const MenuFiles flv{"bg.png", {"a.mp4"}, "out.FLV"};
    EXPECT_NE(DescribeFailure(0x02D4B001, Step::Make, 0, flv).find("takes no B-frames"), std::string::npos);
    const MenuFiles mpg{"bg.png", {"a.mp4"}, "out.mpg"};
    EXPECT_NE(DescribeFailure(0x02D4B001, Step::Make, 0, mpg).find("frame size or frame rate"), std::string::npos);
}

#ifndef _WIN32
// A FIFO has no size, so the library takes it for empty; the file says what
// it is.
TEST(ToolMessages, AFifoVideoIsNotCalledEmpty) {
    const std::string fifo = ::testing::TempDir() + "tool-messages-fifo.mp4";
    // A FIFO left by an earlier run would make mkfifo fail with EEXIST.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const MenuFiles files{"bg.png", {"a.mp4", fifo}, "out.mpg"};
    // Both calls pass the same code and the same files. Only the number differs, so the extra look
    // at the file must concern the video named and no other.
    EXPECT_NE(DescribeFailure(0x00C2B002, Step::Video, 2, files).find("is not a regular file (a FIFO or a device)"),
              std::string::npos);
    EXPECT_NE(DescribeFailure(0x00C2B002, Step::Video, 1, files).find("does not exist or is empty"), std::string::npos);
    std::remove(fifo.c_str());
}
#endif

}  // namespace
