// The command line: what is accepted, and that each mistake is a usage error
// that says what is wrong.
#include <sstream>

#include <gtest/gtest.h>

#include "cli/options.h"
#include "cli/layout/placement.h"

namespace {

using namespace tamomakemenu;

// Runs whole command lines through the parser and checks the options or the error text that come
// back, then takes parsed options on to the step that turns them into rectangles. Each test writes
// its command as one string, which is cut at white space, so an argument that is empty or holds a
// space can't be written this way. Mistakes in the words themselves end in a usage error, while
// places that don't fit the picture pass the parser and fail in PlaceVideos. The placement tests
// therefore first insist on a parse that gave Render.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The words start with the first argument, not a program name. No shell sees them, so "#00ff80"
// and "!!!" arrive as written. The vector is gone when this returns, so the result must hold its
// own copies of the texts.
CommandLine Parse(const std::string& line) { return ParseCommandLine(Words(line)); }

TEST(ToolOptions, ExplicitPlacesAndDefaults) {
    const CommandLine parsed = Parse("-b bg.png -o menu.mpg a.mp4@10,20,100x80 b.mp4@0,0,64X48");
    // An assertion, not an expectation: after a usage error the options below would mean nothing,
    // and the parser's message is the useful thing to print.
    ASSERT_EQ(parsed.command, Command::Render) << parsed.error;
    const Options& options = parsed.options;
    EXPECT_EQ(options.background, "bg.png");
    EXPECT_EQ(options.output, "menu.mpg");
    // From here to the threads, none of the values is on the command line: 720x576 at 25 frames a
    // second for 20 seconds is what a plain .mpg gets.
    EXPECT_EQ(options.size.width, 720);
    EXPECT_EQ(options.size.height, 576);
    EXPECT_DOUBLE_EQ(options.fps, 25.0);
    EXPECT_EQ(options.seconds, 20);
    EXPECT_FALSE(options.grid);
    EXPECT_FALSE(options.threads);  // every usable processor
    ASSERT_EQ(options.videos.size(), 2u);
    EXPECT_EQ(options.videos[0].path, "a.mp4");
    EXPECT_EQ(*options.videos[0].rect, (Rect{10, 20, 100, 80}));
    // The second video was written 64X48: a capital X separates the sizes as well.
    EXPECT_EQ(*options.videos[1].rect, (Rect{0, 0, 64, 48}));
}

// A video argument is a path followed by up to three parts, a place, a start and "loop", in either
// order. What can't be read as a part stays in the path, even with an @ in it.
TEST(ToolOptions, StartLoopAndAspect) {
    // One video argument and what it must split into. The start is in whole milliseconds, so 12.5s
    // is 12500 and .25s is 250; without a start it is 0, the same as for "@0s".
    struct Case {
        const char* video;
        const char* path;
        bool placed;
        int startMilliseconds;
        bool loop;
    };
    const Case cases[] = {
        {"a.mp4@0,0,8x8@12.5s@loop", "a.mp4", true, 12500, true},
        {"a.mp4@loop@0,0,8x8", "a.mp4", true, 0, true},
        {"a.mp4@754s", "a.mp4", false, 754000, false},
        {"a.mp4@.25s@0,0,8x8", "a.mp4", true, 250, false},
        {"a.mp4@1.250s", "a.mp4", false, 1250, false},  // three decimals, the last one 0
        {"a.mp4@0s", "a.mp4", false, 0, false},
        {"me@home.mp4@loop", "me@home.mp4", false, 0, true},
        // Each part once: a second "loop" belongs to the file name.
        {"a@loop@loop", "a@loop", false, 0, true},
        {"clip@loops.mp4", "clip@loops.mp4", false, 0, false},
    };
    for (const Case& c : cases) {
        // The 1x1 grid is there for the rows without a place, which would otherwise be refused
        // with "has no place". A row with its own place may stand beside the unused grid.
        const CommandLine parsed = Parse(std::string("-b bg.png -o m.vob --grid 1x1 --aspect 16:9 ") + c.video);
        ASSERT_EQ(parsed.command, Command::Render) << c.video << ": " << parsed.error;
        ASSERT_EQ(parsed.options.videos.size(), 1u);
        const VideoArgument& video = parsed.options.videos[0];
        EXPECT_EQ(video.path, c.path) << c.video;
        EXPECT_EQ(video.rect.has_value(), c.placed) << c.video;
        EXPECT_EQ(video.startMilliseconds, c.startMilliseconds) << c.video;
        EXPECT_EQ(video.loop, c.loop) << c.video;
        // The aspect is optional, so its presence is asserted before the arrows below read through
        // it.
        ASSERT_TRUE(parsed.options.aspect);
        EXPECT_EQ(parsed.options.aspect->num, 16);
        EXPECT_EQ(parsed.options.aspect->den, 9);
    }
    // Without --aspect the option stays empty rather than taking a default such as 4:3.
    EXPECT_FALSE(Parse("-b bg.png -o m.vob a.mp4@0,0,8x8").options.aspect);
    EXPECT_EQ(Parse("-b bg.png -o m.vob --aspect=4:3 a.mp4@0,0,8x8").options.aspect->den, 3);
}

TEST(ToolOptions, LongFormsWithEqualsAndAGrid) {
    // The grid is given as columns by rows, 3x2, and its six cells are more than the three videos
    // need; spare cells are no mistake.
    const CommandLine parsed =
        Parse("--background=bg.png --output=m.vob --size=352x288 --fps=29.97 --length=7 --grid=3x2 a b c");
    ASSERT_EQ(parsed.command, Command::Render) << parsed.error;
    const Options& options = parsed.options;
    EXPECT_EQ(options.size.width, 352);
    EXPECT_EQ(options.size.height, 288);
    EXPECT_DOUBLE_EQ(options.fps, 29.97);
    EXPECT_EQ(options.seconds, 7);
    // The number of threads may be attached, follow an equals sign or be a word of its own. It is
    // compared as an optional, so an option that was not read fails here instead of matching by
    // chance. 1 and 64 are the ends of the range; the usage cases try 0 and 65.
    EXPECT_EQ(Parse("-j4 -b bg.png -o m.mpg a").options.threads, 4);
    EXPECT_EQ(Parse("--threads=1 -b bg.png -o m.mpg a").options.threads, 1);
    EXPECT_EQ(Parse("-j 64 -b bg.png -o m.mpg a").options.threads, 64);
    ASSERT_TRUE(options.grid);
    EXPECT_EQ(options.grid->columns, 3);
    EXPECT_EQ(options.grid->rows, 2);
    ASSERT_EQ(options.videos.size(), 3u);
    // Videos left to the grid have no rectangle after parsing; PlaceVideos hands out the cells
    // later.
    EXPECT_FALSE(options.videos[2].rect);
}

// After a short option's letter the rest of the word is its value, so "-bbg.png" is -b with
// "bg.png". Letters that take no value can share one dash, as -q and -v do in "-qv".
TEST(ToolOptions, AttachedValuesFlagClustersAndOptionsAfterVideos) {
    const CommandLine parsed = Parse("me@home.mp4 -s352x288 -r30000/1001 -qv --grid 1x1 -bbg.png -o m.mpg");
    ASSERT_EQ(parsed.command, Command::Render) << parsed.error;
    const Options& options = parsed.options;
    // 30000/1001 is 29.970030 to six decimals, 0.00003 above the plain 29.97. The tolerance of
    // 0.00001 is narrow enough to tell the two apart.
    EXPECT_NEAR(options.fps, 29.97003, 1e-5);
    EXPECT_TRUE(options.quiet);
    EXPECT_TRUE(options.verbose);
    EXPECT_EQ(options.background, "bg.png");
    // "@home.mp4" is no place, so it stays part of the name.
    ASSERT_EQ(options.videos.size(), 1u);
    EXPECT_EQ(options.videos[0].path, "me@home.mp4");
}

// Everything after the bare "--" is a video, even a name that starts with a dash or spells a real
// option. Without it "--help" would turn the whole command into Help.
TEST(ToolOptions, DoubleDashEndsTheOptions) {
    const CommandLine parsed = Parse("-b bg.png -o m.mpg --grid 1x2 -- -odd.mp4 --help");
    ASSERT_EQ(parsed.command, Command::Render) << parsed.error;
    ASSERT_EQ(parsed.options.videos.size(), 2u);
    EXPECT_EQ(parsed.options.videos[0].path, "-odd.mp4");
    EXPECT_EQ(parsed.options.videos[1].path, "--help");
}

TEST(ToolOptions, HelpVersionAndDemo) {
    // Help is given although the output and the videos are missing, so it has to win over the
    // checks for a complete command.
    EXPECT_EQ(Parse("-b x --help").command, Command::Help);
    EXPECT_EQ(Parse("-h").command, Command::Help);
    EXPECT_EQ(Parse("--version").command, Command::Version);
    EXPECT_EQ(Parse("-V").command, Command::Version);
    // A demo needs neither background, output nor video. It even refuses them, as the "--demo
    // here" rows among the usage cases show, but -q may go with it.
    const CommandLine demo = Parse("--demo out/demo -q");
    ASSERT_EQ(demo.command, Command::Demo) << demo.error;
    EXPECT_EQ(demo.options.demoDirectory, "out/demo");
    EXPECT_TRUE(demo.options.quiet);
}

// A command line and a piece of the message it must cause. Only the piece is searched for, so the
// words around it can change without breaking a row. The placement failures further down use the
// same type.
struct UsageCase {
    const char* line;
    const char* expected;  // part of the error message
};

TEST(ToolOptions, MistakesAreUsageErrorsThatSayWhat) {
    // Builds " v0.mp4 v1.mp4" and so on to v20.mp4, 21 names in all. Each has its space in front,
    // so the string can be added straight to the end of a command.
    const std::string twentyOne = [] {
        std::string videos;
        for (int n = 0; n < 21; ++n) videos += " v" + std::to_string(n) + ".mp4";
        return videos;
    }();
    // The message must name the right mistake when a line has several: "-x" alone also lacks a
    // background, yet the unknown option is reported. Several rows sit just past a limit. A start
    // of 2147482.999 seconds is 2147482999 milliseconds and fits a 32-bit int, while 2147483.999
    // would pass its largest value, 2147483647; hence whole seconds end at 2147482. In
    // "a.mp4@loop@loop" the first "@loop" belongs to the name, so the video has no place and there
    // is no grid to give it one.
    const std::vector<UsageCase> cases = {
        {"", "no background"},
        {"-b bg.png a.mp4@0,0,8x8", "no output"},
        {"-b bg.png --disc d -o m.vob a.mp4@0,0,8x8", "--disc writes the menu into its folder: leave out -o"},
        {"-b bg.png --disc d --buttons b.xml a.mp4@0,0,8x8", "leave out --buttons"},
        {"-b bg.png --disc d --preview p.png a.mp4@0,0,8x8", "leave out --preview"},
        {"-b bg.png --disc d --dvd ntsc --audio-codec mp2 a.mp4@0,0,8x8", "an NTSC DVD carries AC-3 sound"},
        {"-b bg.png --disc= a.mp4@0,0,8x8", "--disc wants a folder to write"},
        {"-b bg.png -o m.vob --iso d.iso a.mp4@0,0,8x8", "--iso is for a disc: give --disc FOLDER"},
        {"-b bg.png -o m.vob --play-all a.mp4@0,0,8x8", "--play-all is for a disc"},
        {"-b bg.png -o m.vob --chapters 5 a.mp4@0,0,8x8", "--chapters is for a disc"},
        {"-b bg.png -o m.vob --disc-size 4.7G a.mp4@0,0,8x8", "--disc-size is for a disc"},
        {"-b bg.png --disc d --volume HOLIDAY a.mp4@0,0,8x8", "--volume labels the disc's image: give --iso FILE too"},
        {"-b bg.png --disc d --iso d.iso --volume !!! a.mp4@0,0,8x8", "--volume wants a label of 1 to 32"},
        {"-b bg.png --disc d --iso d.iso --volume 123456789012345678901234567890123 a.mp4@0,0,8x8",
         "--volume wants a label of 1 to 32"},
        {"-b bg.png --disc d --disc-size 4.7 a.mp4@0,0,8x8", "--disc-size wants 4.7G, 8.5G or a whole number of bytes"},
        {"-b bg.png --disc d --chapters 0.01 a.mp4@0,0,8x8", "--chapters wants minutes between chapters, 0.05 to 600"},
        {"-b bg.png --disc d --iso= a.mp4@0,0,8x8", "--iso wants a file name"},
        {"-b bg.png --disc d --iso - a.mp4@0,0,8x8", "--iso writes the image beside its name: name the file, not '-'"},
        {"-b bg.png -o m.mpg", "no video"},
        {"-b bg.png -o m.mpg a.mp4", "has no place"},
        {"-b bg.png -o m.mpg a.mp4@10,20,100", "LEFT,TOP,WIDTHxHEIGHT"},
        {"-b bg.png -o m.mpg a.mp4@-5,0,10x10", "LEFT,TOP,WIDTHxHEIGHT"},
        {"-b bg.png -o m.mpg a.mp4@0,0,0x10", "1 or more"},
        {"-b bg.png -o m.mpg a.mp4@0,0,2147483647x8", "can pass 8192"},
        {"-b bg.png -o m.mpg a.mp4@0,0,8x8@2147483s", "is too late; at most 2147482 seconds"},
        {"-b bg.png -o m.mpg a.mp4@0,0,8x8@99999999999999999999s", "is too late"},
        {"-b bg.png -o m.mpg a.mp4@0,0,8x8@1.2345s", "at most three decimals"},
        {"-b bg.png -o m.mpg -s 720 a.mp4@0,0,8x8", "WIDTHxHEIGHT"},
        {"-b bg.png -o m.mpg -s 721x576 a.mp4@0,0,8x8", "even"},
        {"-b bg.png -o m.mpg -s 8x8 a.mp4@0,0,8x8", "between 16 and 8192"},
        {"-b bg.png -o m.mpg -r 0 a.mp4@0,0,8x8", "--fps"},
        {"-b bg.png -o m.mpg -r -25 a.mp4@0,0,8x8", "--fps"},
        {"-b bg.png -o m.mpg -r 25/0 a.mp4@0,0,8x8", "--fps"},
        {"-b bg.png -o m.mpg -r inf a.mp4@0,0,8x8", "--fps"},
        {"-b bg.png -o m.mpg -t 0 a.mp4@0,0,8x8", "--length"},
        {"-b bg.png -o m.mpg -t 2147483648 a.mp4@0,0,8x8", "--length is at most 2147483647 seconds"},
        {"-b bg.png -o m.mpg -t 1.5 a.mp4@0,0,8x8", "--length"},
        {"-b bg.png -o m.mpg --grid 0x2 a.mp4", "--grid"},
        {"-b bg.png -o m.mpg --grid 21x1 a.mp4", "--grid"},
        {"-x", "unknown option -x"},
        {"--colour red", "unknown option --colour"},
        {"-o m.mpg a.mp4@0,0,8x8 -b", "-b needs a value"},
        {"--quiet=yes", "takes no value"},
        {"--demo here -b bg.png", "--demo makes its own"},
        {"--demo here a.mp4", "--demo makes its own"},
        {"--demo=", "wants a folder"},
        {"-b bg.png -o m.mpg --fit crop a.mp4@0,0,8x8", "--fit wants keep or stretch"},
        {"-b bg.png -o m.vob --dvd secam a.mp4@0,0,8x8", "--dvd wants pal or ntsc"},
        {"-b bg.png -o m.vob --dvd pal -s 720x576 a.mp4@0,0,8x8", "leave out -s and -r"},
        {"-b bg.png -o m.vob -r 25 --dvd pal a.mp4@0,0,8x8", "leave out -s and -r"},
        {"-b bg.png -o m.mpg --dvd ntsc a.mp4@0,0,8x8", "name the output FILE.vob or FILE.dvd"},
        {"-b bg.png -o m.mpg --margin -4 --grid 1x1 a.mp4", "--margin"},
        {"-b bg.png -o m.mpg --audio a.wav --silence a.mp4@0,0,8x8", "exclude each other"},
        {"-b bg.png -o m.mpg --audio-codec aac a.mp4@0,0,8x8", "mp2 or ac3"},
        {"-b bg.png -o m.mpg --buttons b.png a.mp4@0,0,8x8", "FILE.xml"},
        {"-b bg.png -o m.mpg --highlight-color 12345 a.mp4@0,0,8x8", "--highlight-color"},
        {"-b bg.png -o m.mpg --highlight-color red,nope a.mp4@0,0,8x8", "--highlight-color"},
        {"-b bg.png -o m.mpg --progress xml a.mp4@0,0,8x8", "text or json"},
        {"-b bg.png -o m.mpg -j 0 a.mp4@0,0,8x8", "--threads wants a number of threads, 1 to 64"},
        {"-b bg.png -o m.mpg --threads 65 a.mp4@0,0,8x8", "--threads wants"},
        {"-b bg.png -o m.mpg -j two a.mp4@0,0,8x8", "--threads wants"},
        {"-b bg.png -o m.mpg --aspect 5:4 a.mp4@0,0,8x8", "--aspect wants 16:9 or 4:3"},
        {"-b bg.png -o m.mpg a.mp4@0,0,8x8@1.2345s", "at most three decimals"},
        {"-b bg.png -o m.mpg a.mp4@0,0,8x8@1.2.3s", "at most three decimals"},
        {"-b bg.png -o m.mpg a.mp4@0,0,8x8@99999999s", "is too late"},
        {"-b bg.png -o m.mpg a.mp4@loop@loop", "has no place"},
    };
    for (const UsageCase& usage : cases) {
        const CommandLine parsed = Parse(usage.line);
        // Expectations, so that one failing row doesn't hide the rest; each prints its own command
        // line.
        EXPECT_EQ(parsed.command, Command::UsageError) << usage.line;
        EXPECT_NE(parsed.error.find(usage.expected), std::string::npos)
            << usage.line << " gave: " << parsed.error;
    }
    // The 5x5 grid has 25 cells, enough for all 21 videos, so only the limit on their number can
    // refuse this line.
    const CommandLine tooMany = Parse("-b bg.png -o m.mpg --grid 5x5" + twentyOne);
    EXPECT_EQ(tooMany.command, Command::UsageError);
    EXPECT_NE(tooMany.error.find("at most 20"), std::string::npos) << tooMany.error;
}

// Widths and heights go up to the next multiple of four, 101x75 becoming 104x76, while the corner
// stays where it was given. Both places end exactly on an edge of the 128x96 picture, 20 + 76 = 96
// and 64 + 64 = 128, which still counts as inside.
TEST(ToolPlacement, ExplicitPlacesRoundUpAndMustFitThePicture) {
    const CommandLine parsed = Parse("-b bg.png -o m.mpg -s 128x96 a@10,20,101x75 b@64,0,64x96");
    ASSERT_EQ(parsed.command, Command::Render) << parsed.error;
    const Placement placement = PlaceVideos(parsed.options);
    ASSERT_TRUE(placement.error.empty()) << placement.error;
    EXPECT_EQ(placement.rects[0], (Rect{10, 20, 104, 76}));
    EXPECT_EQ(placement.rects[1], (Rect{64, 0, 64, 96}));

    // These commands are well formed and fail only against the picture or the grid. Video b starts
    // at 90 and is 8 high, so it ends at 98, below the 96 lines; the message counts videos from 1.
    // The last row leaves 16 / 4 = 4 pixels for each cell even before a margin is taken off.
    const std::vector<UsageCase> outside = {
        {"-b bg.png -o m.mpg -s 128x96 a@100,0,29x8", "reaches outside the 128x96"},  // 32 wide once rounded
        {"-b bg.png -o m.mpg -s 128x96 a@0,0,8x8 b@0,90,8x8", "video 2 'b'"},
        {"-b bg.png -o m.mpg -s 128x96 --grid 1x1 a b", "2 videos to place in a 1x1 grid"},
        {"-b bg.png -o m.mpg -s 16x16 --grid 4x4 a", "does not fit a 16x16"},
    };
    for (const UsageCase& usage : outside) {
        const CommandLine command = Parse(usage.line);
        // Parsing must succeed here: if it began to refuse such a line itself, PlaceVideos would
        // no longer be what is tested.
        ASSERT_EQ(command.command, Command::Render) << command.error;
        const Placement failed = PlaceVideos(command.options);
        EXPECT_NE(failed.error.find(usage.expected), std::string::npos) << usage.line << " gave: " << failed.error;
        // A failure gives no rectangles at all, not even for the videos that fitted, so the error
        // has to be looked at before any index into them.
        EXPECT_TRUE(failed.rects.empty());
    }
}

// The margin lies around the grid and between its cells. A cell is (720 - 3 * 24) / 2 = 324 wide
// and (576 - 3 * 24) / 2 = 252 high, so the second column starts at 24 + 324 + 24 = 372 and the
// second row at 300. The video with its own place uses up no cell: b gets the second one, not the
// third. The rectangles keep the order of the videos on the command line.
TEST(ToolPlacement, GridCellsGoToTheVideosWithoutAPlaceInOrder) {
    const CommandLine parsed = Parse("-b bg.png -o m.mpg -s 720x576 --margin 24 --grid 2x2 a big@0,0,720x576 b c");
    ASSERT_EQ(parsed.command, Command::Render) << parsed.error;
    const Placement placement = PlaceVideos(parsed.options);
    ASSERT_TRUE(placement.error.empty()) << placement.error;
    ASSERT_EQ(placement.rects.size(), 4u);
    EXPECT_EQ(placement.rects[0], (Rect{24, 24, 324, 252}));
    EXPECT_EQ(placement.rects[1], (Rect{0, 0, 720, 576}));
    EXPECT_EQ(placement.rects[2], (Rect{372, 24, 324, 252}));
    EXPECT_EQ(placement.rects[3], (Rect{24, 300, 324, 252}));
}

TEST(ToolOptions, DvdPresetsSetSizeRateAndDefaultSound) {
    // The end of a command line and the picture, rate and sound that must come of it. A codec
    // given by name wins over the one that the output or the disc would bring.
    struct Case {
        const char* line;
        Size size;
        double fps;
        AudioCodec codec;
    };
    // "M.DVD" shows that the ending of the output's name is matched without regard to case.
    const std::vector<Case> cases = {
        {"--dvd pal -o m.vob", {720, 576}, 25.0, AudioCodec::Mp2},
        {"--dvd ntsc -o M.DVD", {720, 480}, 29.97, AudioCodec::Ac3},
        {"--dvd pal --audio-codec ac3 -o m.vob", {720, 576}, 25.0, AudioCodec::Ac3},
        {"-o m.mp4", {720, 576}, 25.0, AudioCodec::Ac3},
        // A disc: PAL unless NTSC is given, its sound AC-3 unless MP2 is.
        {"--disc d", {720, 576}, 25.0, AudioCodec::Ac3},
        {"--disc d --dvd ntsc", {720, 480}, 29.97, AudioCodec::Ac3},
        {"--disc d --audio-codec mp2", {720, 576}, 25.0, AudioCodec::Mp2},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = Parse(std::string("-b bg.png a.mp4@0,0,8x8 ") + c.line);
        ASSERT_EQ(parsed.command, Command::Render) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.options.size.width, c.size.width) << c.line;
        EXPECT_EQ(parsed.options.size.height, c.size.height) << c.line;
        EXPECT_DOUBLE_EQ(parsed.options.fps, c.fps) << c.line;
        // The codec is asked of ChosenAudioCodec because it depends on several options together:
        // PAL alone gives MP2 for a .vob, but AC-3 for a disc.
        EXPECT_EQ(ChosenAudioCodec(parsed.options), c.codec) << c.line;
    }
}

// A label is changed to fit rather than refused where that is possible: "summer.26" gets capitals,
// and its dot becomes an underscore. "!!!" among the usage cases is refused.
TEST(ToolOptions, ADiscsImageSizeChaptersAndPlayAll) {
    const CommandLine parsed = Parse("-b bg.png --disc d --iso d.iso --volume summer.26 --disc-size 8.5G "
                                     "--chapters 0.5 --play-all a@0,0,8x8");
    ASSERT_EQ(parsed.command, Command::Render) << parsed.error;
    EXPECT_EQ(parsed.options.iso, "d.iso");
    EXPECT_EQ(parsed.options.volume, "SUMMER_26");
    // 8.5G stands for an exact number of bytes, 4171712 sectors of 2048 each, and not for 8.5
    // times a round billion.
    EXPECT_EQ(parsed.options.discSize, 8543666176);
    EXPECT_EQ(parsed.options.chapterMinutes, 0.5);
    EXPECT_TRUE(parsed.options.playAll);
    // A label of 32 characters, the most an image's label holds, is kept.
    const CommandLine longest =
        Parse("-b bg.png --disc d --iso d.iso --volume 12345678901234567890123456789012 a@0,0,8x8");
    // The usage cases hold the other side of this limit, a label of 33 characters that is refused
    // rather than cut.
    ASSERT_EQ(longest.command, Command::Render) << longest.error;
    EXPECT_EQ(longest.options.volume, "12345678901234567890123456789012");
    const CommandLine plain = Parse("-b bg.png --disc d a@0,0,8x8");
    ASSERT_EQ(plain.command, Command::Render) << plain.error;
    EXPECT_EQ(plain.options.iso, "");
    // For the optional ones this tests whether a value is there, not what it is, so even a 0
    // filled in as a default would fail.
    EXPECT_FALSE(plain.options.discSize || plain.options.chapterMinutes || plain.options.playAll);
}

TEST(ToolOptions, HighlightColoursPreviewAndJsonProgress) {
    // There is no -o here: a preview is enough of an output for the command to be accepted.
    const CommandLine parsed =
        Parse("-b bg.png --preview p.png --progress json --highlight-color #00ff80,white --buttons b.xml a@0,0,8x8");
    ASSERT_EQ(parsed.command, Command::Render) << parsed.error;
    // The first colour of the pair is the highlight, the second the select colour. In hex, 80 is
    // 128.
    EXPECT_EQ(parsed.options.highlight, (Colour{0, 255, 128}));
    EXPECT_EQ(parsed.options.select, (Colour{255, 255, 255}));
    EXPECT_EQ(parsed.options.preview, "p.png");
    EXPECT_EQ(parsed.options.progress, ProgressFormat::Json);
    // A single colour serves as the select colour too, and the leading # may be left out.
    EXPECT_EQ(Parse("-b bg.png -o m.mpg --highlight-color ff0000 a@0,0,8x8").options.select, (Colour{255, 0, 0}));
}

// Without --margin a DVD's grid is set in from the picture's edges, by 72 at the sides and 60
// above and below, with 24 between cells. The width is (720 - 2 * 72 - 24) / 2 = 276 and the
// height (576 - 2 * 60 - 24) / 2 = 216. The last cell thus ends at 372 + 276 = 648, again 72 from
// the edge.
TEST(ToolPlacement, TheDefaultGridKeepsInsideTheTitleSafeArea) {
    const CommandLine parsed = Parse("-b bg.png -o m.vob --dvd pal --grid 2x2 a b c d");
    ASSERT_EQ(parsed.command, Command::Render) << parsed.error;
    const Placement placement = PlaceVideos(parsed.options);
    ASSERT_TRUE(placement.error.empty()) << placement.error;
    EXPECT_EQ(placement.rects[0], (Rect{72, 60, 276, 216}));
    EXPECT_EQ(placement.rects[3], (Rect{372, 300, 276, 216}));
    EXPECT_TRUE(placement.warnings.empty());
}

// Each video that reaches out of the area adds one warning, and the placement still succeeds. In
// the first row a and b touch the picture's edges, while c ends at 560,488 and stays inside. In
// the NTSC row without a warning the place runs from 72 to 648 and from 48 to 432, so one that
// covers the area exactly is still in it.
TEST(ToolPlacement, OutsideTheTitleSafeAreaOfADvdIsAWarning) {
    struct Case {
        const char* line;
        size_t warnings;
    };
    const std::vector<Case> cases = {
        {"--dvd pal a@0,0,360x288 b@560,288,160x200 c@360,288,200x200", 2},
        {"--dvd ntsc --margin 8 --grid 2x1 a b", 2},
        {"--dvd ntsc a@72,48,576x384", 0},
        {"-s 720x576 a@0,0,360x288", 0},  // not a DVD: no television to cut it off
    };
    for (const Case& c : cases) {
        const CommandLine parsed = Parse(std::string("-b bg.png -o m.vob ") + c.line);
        ASSERT_EQ(parsed.command, Command::Render) << c.line << ": " << parsed.error;
        const Placement placement = PlaceVideos(parsed.options);
        EXPECT_TRUE(placement.error.empty()) << c.line << ": " << placement.error;
        // Has to stop the test on a mismatch, since the first warning is read below.
        ASSERT_EQ(placement.warnings.size(), c.warnings) << c.line;
        if (c.warnings > 0) {
            // Only the left edge is compared: it is 72 for both standards, which share a width of
            // 720, while the rest of the area depends on the height.
            EXPECT_NE(placement.warnings[0].find("title-safe area 72,"), std::string::npos);
        }
    }
}

TEST(ToolPlacement, KeepFitsEachVideoInItsPlaceStretchFillsIt) {
    const CommandLine keep = Parse("-b bg.png -o m.mp4 -s 640x360 a@0,0,320x180 b@320,0,320x180 c@0,180,320x180");
    ASSERT_EQ(keep.command, Command::Render) << keep.error;
    // One shape for each video, in the order of the command line. An empty one means that the
    // shape could not be told.
    const std::vector<std::optional<Ratio>> aspects = {Ratio{4, 3}, std::nullopt, Ratio{16, 9}};
    const Placement kept = PlaceVideos(keep.options, aspects);
    // 4:3 at the full height of 180 is 240 wide. That leaves 320 - 240 = 80 pixels, 40 on each
    // side.
    EXPECT_EQ(kept.rects[0], (Rect{40, 0, 240, 180}));
    EXPECT_EQ(kept.rects[1], (Rect{320, 0, 320, 180}));  // unknown shape: the whole place
    EXPECT_EQ(kept.rects[2], (Rect{0, 180, 320, 180}));

    const CommandLine stretch = Parse("-b bg.png -o m.mp4 -s 640x360 --fit stretch a@0,0,320x180");
    // The same 4:3 shape is passed again, but stretching takes no notice of it.
    EXPECT_EQ(PlaceVideos(stretch.options, aspects).rects[0], (Rect{0, 0, 320, 180}));
}

}  // namespace
