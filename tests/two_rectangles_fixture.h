// A menu maker with two rectangles side by side on a 160x64 grey background,
// for fixtures that show their own picture number (counter_pictures.h).
#pragma once

#include <string>

#include "counter_pictures.h"
#include "menu_fixture.h"
#include "support/decoded_video.h"
#include "support/test_support.h"

namespace tamo::test {

class TwoRectanglesFixture : public MenuFixture {
protected:
    static constexpr int kTop = 8;
    static constexpr int kLefts[2] = {8, 88};
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override { SetBackground("gray", "160x64"); }

    // A file made by the ffmpeg command from its arguments, under a name of
    // its own.
    std::string MakeFile(const std::string& name, const std::string& arguments) {
        const std::string path = m_dir.File(std::to_string(++m_made) + name);
        EXPECT_TRUE(Ffmpeg(arguments + " " + path)) << arguments;
        return path;
    }
    // Adds the next video into its rectangle, looped on request.
    int Add(const std::string& path, bool loop = false) {
        int32_t number = 0;
        EXPECT_EQ(m_object->AddVideo(path.c_str(), &number), 1) << std::hex << m_object->LastError();
        EXPECT_EQ(m_object->SetVideoPos(number, kTop, kLefts[(number - 1) % 2], kWidth, kHeight), 1);
        if (loop) {
            EXPECT_EQ(m_object->SetVideoLoop(number, 1), 1);
        }
        return number;
    }
    DecodedVideo Render(int seconds) {
        m_object->SetCutTime(0, seconds);
        SetOutput("menu.mpg");
        EXPECT_EQ(m_object->MakeMenu(), 1) << std::hex << m_object->LastError();
        return DecodeVideoFile(m_output, Pixels::Keep);
    }
    // The picture number video n's rectangle shows.
    static int ShownBy(const DecodedFrame& frame, int videoNumber) {
        return CounterAt(frame, kLefts[(videoNumber - 1) % 2], kTop, kWidth, kHeight);
    }
    // Mean of a plane inside video n's rectangle.
    static double MeanIn(const DecodedFrame& frame, int plane, int videoNumber) {
        return frame.Mean(plane, kLefts[(videoNumber - 1) % 2] + 8, kTop + 8, kWidth - 16, kHeight - 16);
    }

    int m_made = 0;
};

}  // namespace tamo::test
