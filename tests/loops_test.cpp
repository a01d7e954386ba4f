// Looped videos keep what they need for the whole menu: the file they have
// open, the text of their script. Every pass shows the same input, whatever
// happens to its file or its script's name meanwhile, and a loop that cannot
// go on fails the menu rather than end it quietly.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "input/input_fixtures.h"
#include "two_rectangles_fixture.h"

namespace {

using tamo::test::CounterSource;
using tamo::test::DecodedVideo;
namespace code = tamo::code;

using Loops = tamo::test::TwoRectanglesFixture;

// A looped .rm plays through its script's text as it was written: neither a
// later input nor anything else that writes over the script's file changes it.
TEST_F(Loops, ALoopedScriptPlaysItsOwnSourceEveryPass) {
    tamo::test::ScopedScriptFolder scripts(m_dir.Path());
    const std::string blue = MakeFile("blue.rm", "-f lavfi -i color=c=blue:s=64x48:r=25:d=1 -c:v rv10 -q:v 2");
    const std::string red = MakeFile("red.rm", "-f lavfi -i color=c=red:s=64x48:r=25:d=1 -c:v rv10 -q:v 2");
    Add(blue, true);
    Add(red, false);
    // Whatever script names were used, each now names the red file.
    for (const char* name : {"tmp.avs", "tmp1.avs", "tmp2.avs"}) {
        tamo::test::WriteFileBytes(m_dir.File(name), tamo::test::ExpectedScriptText(red) + '\0');
    }
    const DecodedVideo menu = Render(3);
    ASSERT_EQ(menu.frames.size(), 76u);
    for (size_t k = 0; k < menu.frames.size(); ++k) {
        ASSERT_LT(MeanIn(menu.frames[k], 2, 1), 140) << "video 1 is not blue in frame " << k;
        ASSERT_GT(MeanIn(menu.frames[k], 2, 2), 200) << "video 2 is not red in frame " << k;
    }
}

// A looped file that is deleted or replaced after it was added goes on with
// the file it has open.
TEST_F(Loops, ALoopedFileGoesOnWhenItsNameIsDeletedOrReplaced) {
    struct Case {
        const char* name;
        const char* file;
        const char* coding;
        int rate;
    };
    const Case cases[] = {
        {"AMV", "loop.amv",
         " -f lavfi -i sine=r=22050 -shortest -c:v amv -c:a adpcm_ima_amv -ac 1 -block_size 1470 -strict -1 -f amv", 15},
        {"AVI", "loop.avi", " -c:v mpeg4 -bf 0 -q:v 2", 25},
    };
    for (const Case& c : cases) {
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (replace ? " replaced" : " deleted"));
            Reset();
            SetUp();
            const std::string size = c.rate == 15 ? "160x120" : "64x48";
            Add(MakeFile("pacer.avi", CounterSource("64x48", 25, 4) + " -c:v mpeg4 -bf 0 -q:v 2"), false);
            const std::string looped = MakeFile(c.file, CounterSource(size, c.rate, 1) + c.coding);
            Add(looped, true);
            // Windows refuses both while the file is open: the loop plays it all the same.
            bool done = false;
            if (replace) {
                const std::string other = MakeFile(std::string("other") + c.file,
                                                   "-f lavfi -i color=c=white:s=" + size + ":r=" + std::to_string(c.rate) +
                                                       ":d=1" + c.coding);
                done = std::rename(other.c_str(), looped.c_str()) == 0;
            } else {
                done = std::remove(looped.c_str()) == 0;
            }
#ifndef _WIN32
            ASSERT_TRUE(done);
#else
            (void)done;
#endif
            const DecodedVideo menu = Render(3);
            ASSERT_EQ(menu.frames.size(), 76u);
            for (size_t k = 0; k < menu.frames.size(); ++k) {
                ASSERT_EQ(ShownBy(menu.frames[k], 2), static_cast<int>(k) % c.rate)
                    << "frame " << k;
            }
        }
    }
}

// A single picture looped as video 1 makes the menu run its full length.
TEST_F(Loops, ALoopedPictureAsVideo1RunsTheFullLength) {
    for (const char* name : {"picture.jpg", "picture.png"}) {
        SCOPED_TRACE(name);
        Reset();
        SetUp();
        // Larger than one read of the JPEG demuxer.
        Add(MakeFile(name, "-f lavfi -i color=c=white:s=320x240 -vf noise=alls=12 -frames:v 1 -q:v 1"), true);
        const DecodedVideo menu = Render(2);
        ASSERT_EQ(menu.frames.size(), 51u);
        EXPECT_GT(MeanIn(menu.frames.back(), 0, 1), 200);
    }
}

#ifndef _WIN32
// A looped video that cannot begin again (its script's source is gone), or
// that begins again and finds no picture (its source now has none), fails
// the menu with a code of its own. Windows keeps a file in use from being
// deleted or replaced, so there the case does not arise this way.
TEST_F(Loops, ALoopThatCannotGoOnFailsTheMenu) {
    tamo::test::ScopedScriptFolder scripts(m_dir.Path());
    const std::string blue = "-f lavfi -i color=c=blue:s=64x48:r=25:d=1 -c:v rv10 -q:v 2";
    for (const bool sourceGone : {true, false})
    for (const int threads : {1, 4})
    for (const int videoNumber : {1, 2}) {
        SCOPED_TRACE(std::to_string(videoNumber) + ", " + std::to_string(threads) + " threads, source " +
                     (sourceGone ? "gone" : "without pictures"));
        Reset();
        SetUp();
        const std::string source = MakeFile("gone.rm", blue);
        if (videoNumber == 2) Add(MakeFile("pacer.avi", CounterSource("64x48", 25, 4) + " -c:v mpeg4 -bf 0"), false);
        Add(source, true);
        if (sourceGone) {
            ASSERT_EQ(std::remove(source.c_str()), 0);
        } else {
            // The same stream, so that it opens as the input it was, with no picture in it.
            const std::string empty = MakeFile("empty.rm", blue + " -frames:v 0");
            ASSERT_EQ(std::rename(empty.c_str(), source.c_str()), 0);
        }
        m_object->SetCutTime(0, 3);
        m_object->SetThreads(threads);
        SetOutput("menu.mpg");
        EXPECT_EQ(m_object->MakeMenu(), 0);
        EXPECT_EQ(m_object->LastError(), code::kLoopCannotGoOn);
    }
}
#endif

}  // namespace
