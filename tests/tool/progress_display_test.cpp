// The progress display: clock texts, the estimate, one line per tenth when
// not on a terminal, and nothing more once a stop was asked for.
#include <sstream>

#include <gtest/gtest.h>

#include "cli/run/progress_display.h"

namespace {

using namespace tamomakemenu;

// Feeds a progress display with percentages and elapsed seconds, and reads what it wrote from a
// string stream. Show takes the elapsed time as an argument, so the expected texts don't hang on
// how fast a test runs. The display remembers how far it has come, which makes the order of the
// calls matter in each test. The output is cut at its newlines, and the one at the very end adds
// no empty line to the count.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ToolProgress, ClockTexts) {
    // Parts of a second are dropped, not rounded, so 7.9 is still 0:07. Hours appear only when
    // needed: 3723 is 3600 + 2 * 60 + 3. A negative time reads as zero.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0:00"}, {7.9, "0:07"}, {754, "12:34"}, {3723, "1:02:03"}, {-1, "0:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatClock(seconds), text) << seconds;
}

TEST(ToolProgress, RemainingTimeFromTheShareDone) {
    // With nothing done there is no rate to reckon from, so there is no estimate. At 25 percent
    // after 10 seconds the other 75 take three times as long, 30 seconds.
    EXPECT_FALSE(RemainingSeconds(0, 5.0));
    EXPECT_DOUBLE_EQ(*RemainingSeconds(25, 10.0), 30.0);
    EXPECT_DOUBLE_EQ(*RemainingSeconds(100, 10.0), 0.0);
}

TEST(ToolProgress, OneLinePerTenthEvenWhenPollsSkipSome) {
    std::ostringstream out;
    ProgressDisplay display(ProgressDisplay::Style::Lines, out);
    display.Show(5, 0.5);
    EXPECT_TRUE(out.str().empty());
    // Passes three tenths at once and writes a line for each, 10, 20 and 30, all with the time of
    // this call.
    display.Show(35, 3.5);
    display.Show(30, 3.6);    // progress never goes back on the display
    display.Show(104, 10.0);  // the library can pass 100 briefly
    display.Show(100, 10.1);
    const auto lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 10u) << out.str();
    for (size_t index = 0; index < lines.size(); ++index) {
        EXPECT_EQ(lines[index].find("tamomakemenu: " + std::to_string((index + 1) * 10) + "% done"), 0u)
            << lines[index];
    }
    EXPECT_NE(lines[0].find("0:03 elapsed, about 0:"), std::string::npos) << lines[0];
    // The finished line carries no estimate, and the 104 is shown as 100.
    EXPECT_EQ(lines[9], "tamomakemenu: 100% done, 0:10 elapsed");
}

TEST(ToolProgress, AStopEndsTheProgressLines) {
    std::ostringstream out;
    ProgressDisplay display(ProgressDisplay::Style::Lines, out);
    display.Show(42, 2.0);
    display.Stopping();
    display.Show(100, 3.0);  // the library reports 100 once it has finished
    const auto lines = Lines(out.str());
    // Four lines for the tenths up to 40, then the one that says it is stopping.
    ASSERT_EQ(lines.size(), 5u) << out.str();
    EXPECT_EQ(lines[4].find("tamomakemenu: stopping at 42%"), 0u) << lines[4];
    EXPECT_EQ(display.LastPercent(), 42);
}

TEST(ToolProgress, TheBarIsRedrawnInPlaceAndEndsWithANewline) {
    std::ostringstream out;
    ProgressDisplay display(ProgressDisplay::Style::Bar, out);
    display.Show(0, 0.0);
    display.Show(50, 2.0);
    display.Show(50, 2.0);  // nothing new: nothing drawn
    display.Finish();
    const std::string text = out.str();
    EXPECT_EQ(text.find('\r'), 0u);
    // One carriage return for each bar drawn, at 0 and at 50 percent.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 2);
    EXPECT_NE(text.find("[###############---------------]  50%  0:02 elapsed  0:02 left"), std::string::npos)
        << text;
    EXPECT_NE(text.find("estimating"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

TEST(ToolProgress, APhaseShowsAsItsStretchOfTheWholeJobNamed) {
    std::ostringstream out;
    ProgressDisplay display(ProgressDisplay::Style::Lines, out);
    // The numbers are the phase's start and end in the whole job. In the second phase 50 percent
    // is 20 + 80 / 2 = 60.
    display.SetPhase(ProgressPhase{"menu", 0, 20, std::chrono::steady_clock::now()});
    display.Show(100, 0);  // the menu done: a fifth of the job
    display.Say("making title 1 of 1");
    display.SetPhase(ProgressPhase{"titles", 20, 100, std::chrono::steady_clock::now()});
    display.Show(0, 0);
    display.Show(50, 0);
    const auto lines = Lines(out.str());
    // Lines for 10 and 20, the spoken one, then 30 to 60. Show(0) in the second phase is 20 again
    // and adds nothing.
    ASSERT_EQ(lines.size(), 7u) << out.str();
    EXPECT_EQ(lines[1].find("tamomakemenu: 20% done, menu, 0:00 elapsed"), 0u) << lines[1];
    EXPECT_EQ(lines[2], "tamomakemenu: making title 1 of 1");
    EXPECT_EQ(lines[6].find("tamomakemenu: 60% done, titles, "), 0u) << lines[6];
    EXPECT_EQ(display.LastPercent(), 60);
}

TEST(ToolProgress, QuietShowsNothing) {
    std::ostringstream out;
    ProgressDisplay display(ProgressDisplay::Style::Quiet, out);
    display.Show(50, 1.0);
    display.Stopping();
    display.Finish();
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
