// A menu maker with solid-colour inputs made by the ffmpeg command in a
// folder of the test's own.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "menu/menu_maker.h"
#include "support/test_support.h"

namespace tamo::test {

class MenuFixture : public ::testing::Test {
protected:
    // Starts again with a new object, for one more case of a table.
    void Reset() { m_object = std::make_unique<CMakeMenu>(); }

    // A one-picture background of a solid colour.
    void SetBackground(const std::string& colour, const std::string& size) {
        const std::string path = m_dir.File("bk.png");
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=" + colour + ":s=" + size + " -frames:v 1 " + path));
        ASSERT_EQ(m_object->SetBkPicture(path.c_str()), 1) << std::hex << m_object->LastError();
    }
    // A solid-colour clip of the given number of pictures at 25 a second,
    // added as the next video with its rectangle.
    void AddClip(const std::string& colour, int pictures, int left, int top, int width, int height) {
        AddSource("-f lavfi -i color=c=" + colour + ":s=32x32:r=25 -frames:v " + std::to_string(pictures), left,
                  top, width, height);
    }
    // A clip from any ffmpeg input arguments, coded without reordering so
    // that every packet gives its picture at once.
    void AddSource(const std::string& source, int left, int top, int width, int height) {
        const std::string path = m_dir.File("clip" + std::to_string(m_object->VideoCount() + 1) + ".avi");
        ASSERT_TRUE(Ffmpeg(source + " -c:v mpeg4 -bf 0 -q:v 2 " + path)) << source;
        int32_t number = 0;
        ASSERT_EQ(m_object->AddVideo(path.c_str(), &number), 1) << std::hex << m_object->LastError();
        ASSERT_EQ(m_object->SetVideoPos(number, top, left, width, height), 1);
    }
    void SetOutput(const std::string& name) {
        m_output = m_dir.File(name);
        m_object->SetOutputPath(m_output.c_str());
    }
    bool OutputExists() const { return access(m_output.c_str(), F_OK) == 0; }

    TempDir m_dir;
    std::unique_ptr<CMakeMenu> m_object = std::make_unique<CMakeMenu>();
    std::string m_output;
};

}  // namespace tamo::test
