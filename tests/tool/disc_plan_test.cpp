// A disc's plan before any work: the image's label, the chapters' times and
// the bit rate that fills a disc of a given size; and the share of the
// whole job each phase of its progress takes.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/disc/chapters.h"
#include "cli/disc/disc_progress.h"
#include "cli/disc/disc_size.h"
#include "cli/disc/volume_label.h"

namespace {

using namespace tamomakemenu;

TEST(VolumeLabel, LettersAreRaisedAndOtherCharactersBecomeOneUnderscore) {
    struct Case {
        const char* folder;
        const char* label;
    };
    const std::vector<Case> cases = {
        {"holiday", "HOLIDAY"},
        {"discs/My Holiday 2026!/", "MY_HOLIDAY_2026"},
        {"C:\\films\\été_2026", "T_2026"},  // the accented letters are no d-characters
        {"--- ---", "DVD_VIDEO"},
        {"a very long name of a family film made in summer", "A_VERY_LONG_NAME_OF_A_FAMILY_FIL"},
        {"thirty-one characters and a gap x", "THIRTY_ONE_CHARACTERS_AND_A_GAP"},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultVolumeLabel(c.folder), c.label) << c.folder;
    EXPECT_EQ(VolumeLabelOf("Summer 2026"), "SUMMER_2026");
}

TEST(Chapters, AMarkEveryStepButNoneInTheLastSecond) {
    EXPECT_EQ(ChapterTimes(10.0, 0.05), "0,0:00:03.000,0:00:06.000");
    EXPECT_EQ(ChapterTimes(10.01, 0.05), "0,0:00:03.000,0:00:06.000,0:00:09.000");
    EXPECT_EQ(ChapterTimes(0.6, 0.05), "0");
    EXPECT_EQ(ChapterTimes(2 * 3600 + 1.5, 45), "0,0:45:00.000,1:30:00.000");
    // Fractions of a minute add up without drifting: 0.333 minutes is 19.98 s.
    EXPECT_EQ(ChapterTimes(3 * 19.98 + 1.5, 0.333), "0,0:00:19.980,0:00:39.960,0:00:59.940");
}

TEST(Chapters, ATitleHoldsNinetyNine) {
    // Two hours with a chapter a minute: 120 wanted, 99 marked, the last at
    // 98 minutes. The least step that fits, by hand: marks before 7199 s,
    // 7199 s / 99 = 72.717 s, up to a thousandth of a minute (60 ms):
    // 72.72 s, 1.212 minutes.
    const double twoHours = 7200;
    EXPECT_EQ(ChapterCount(twoHours, 1), 120);
    const std::string times = ChapterTimes(twoHours, 1);
    EXPECT_EQ(std::count(times.begin(), times.end(), ','), 98);
    EXPECT_EQ(times.substr(times.rfind(',') + 1), "1:38:00.000");
    EXPECT_DOUBLE_EQ(FewestMinutesFor(twoHours), 1.212);
    EXPECT_EQ(ChapterCount(twoHours, 1.212), 99);
    EXPECT_EQ(ChapterCount(twoHours, 1.211), 100);
    EXPECT_DOUBLE_EQ(FewestMinutesFor(10), 0.05);
}

TEST(Chapters, MinutesAreReadInTheirRange) {
    EXPECT_EQ(ParseChapterMinutes("5"), 5.0);
    EXPECT_EQ(ParseChapterMinutes("0.05"), 0.05);
    EXPECT_EQ(ParseChapterMinutes(".5"), 0.5);
    EXPECT_EQ(ParseChapterMinutes("600"), 600.0);
    for (const char* bad : {"0.04", "0", "601", "1.2345", "1.", "", ".", "1,5", "-1", "5m", "1e1"}) {
        EXPECT_FALSE(ParseChapterMinutes(bad)) << bad;
    }
}

TEST(DiscSize, NamedSizesAndBytes) {
    EXPECT_EQ(ParseDiscSize("4.7G"), 4700372992);
    EXPECT_EQ(ParseDiscSize("8.5G"), 8543666176);
    EXPECT_EQ(ParseDiscSize("12000000"), 12000000);
    for (const char* bad : {"4.7", "4G", "0", "-5", "", "1e9", "99999999999999999999"}) {
        EXPECT_FALSE(ParseDiscSize(bad)) << bad;
    }
}

TEST(DiscSize, TheRateFillsTheDiscBetweenTheLowestAndTheHighest) {
    DiscContents contents;
    contents.titleSeconds = {3600, 1800};  // an hour and a half
    contents.soundBitRate = 192000;
    contents.menuBytes = 30 * 1000000;
    // 4.7 GB less the menu and the file system, less 7 %, over 5400 s, less
    // the sound: (4700372992 - 30000000 - 2097152) / 1.07 * 8 / 5400 - 192000,
    // 6.2715 Mbit/s, by hand.
    const auto single = TitleBitRateFor(kSingleLayerBytes, contents);
    ASSERT_TRUE(single);
    EXPECT_NEAR(static_cast<double>(*single), 6.2715e6, 0.0015e6);
    // Everything at that rate fits, with its margin; 1 kbit/s more would not.
    const double bytesAt = [&](double rate) {
        return 5400 * (rate + 192000) / 8 * 1.07 + 30e6 + 2 * 1024 * 1024;
    }(static_cast<double>(*single));
    EXPECT_LE(bytesAt, static_cast<double>(kSingleLayerBytes));
    // Ample room: no more than the highest; too little: none.
    EXPECT_EQ(TitleBitRateFor(kDualLayerBytes * 10, contents), kHighestTitleBitRate);
    EXPECT_FALSE(TitleBitRateFor(1000000000, contents));
    EXPECT_GT(BytesAtLowestRate(contents), 1000000000);
    // A disc the menu alone fills.
    EXPECT_FALSE(TitleBitRateFor(20 * 1000000, contents));
}

}  // namespace

namespace {

// The percentages of the JSON lines a run of DiscProgress writes.
std::vector<int> PercentsOf(const std::string& lines) {
    std::vector<int> percents;
    const std::string key = "\"percent\":";
    for (size_t at = lines.find(key); at != std::string::npos; at = lines.find(key, at + 1)) {
        percents.push_back(std::stoi(lines.substr(at + key.size())));
    }
    return percents;
}

}  // namespace

// Each phase is its stretch of the whole, by its weight: 10, 30 and 60 of
// 100 here, so a phase done is the share of all the phases up to it.
TEST(DiscProgressShares, EachPhaseEndsAtItsShareOfTheWhole) {
    std::ostringstream out;
    tamomakemenu::ProgressDisplay display(tamomakemenu::ProgressDisplay::Style::Json, out);
    tamomakemenu::DiscProgress progress(&display, {{"menu", 1.0}, {"titles", 3.0}, {"authoring", 6.0}});
    progress.Begin("menu");
    progress.Show(50);
    progress.Show(100);
    progress.Begin("titles", 100);
    progress.Show(50);
    progress.Show(100);
    progress.Begin("authoring");
    progress.Show(50);
    progress.Show(100);
    EXPECT_EQ(PercentsOf(out.str()), (std::vector<int>{0, 5, 10, 10, 25, 40, 40, 70, 100})) << out.str();
}
