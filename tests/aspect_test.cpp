// The display aspect a host asks for, as ffprobe and dvdauthor read it from
// the menu.
#include <string>

#include <gtest/gtest.h>

#include "menu/menu_maker.h"
#include "menu_fixture.h"
#include "support/test_support.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using tamo::test::ReadFileBytes;
using tamo::test::RunCommand;

class Aspect : public tamo::test::MenuFixture {
protected:
    // A one-second PAL-sized menu with one small video.
    void MakeMenu(const std::string& name, int numerator, int denominator) {
        Reset();
        m_object->SetFrameSize(720, 576);
        SetBackground("blue", "320x240");
        AddClip("red", 10, 64, 64, 128, 96);
        if (numerator != 0) {
            ASSERT_EQ(m_object->SetAspectRatio(numerator, denominator), 1);
        }
        m_object->SetCutTime(0, 1);
        SetOutput(name);
        ASSERT_EQ(m_object->MakeMenu(), 1) << std::hex << m_object->LastError();
    }
    // ffprobe's reading of the video stream, as "sample aspect,display aspect".
    std::string Probe() {
        const std::string report = m_dir.File("probe.txt");
        EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                             "stream=sample_aspect_ratio,display_aspect_ratio -of csv=p=0 '" +
                             m_output + "' > '" + report + "'"),
                  0);
        std::string text = ReadFileBytes(report);
        while (!text.empty() && (text.back() == '\n' || text.back() == ',')) text.pop_back();
        return text;
    }
};

TEST_F(Aspect, TheOutputCarriesTheDisplayAspectAskedFor) {
    struct Case {
        const char* name;
        int numerator, denominator;
        const char* probed;
    };
    const Case cases[] = {
        {"wide.vob", 16, 9, "64:45,16:9"}, {"normal.vob", 4, 3, "16:15,4:3"},
        {"wide.mp4", 16, 9, "64:45,16:9"}, {"normal.mp4", 4, 3, "16:15,4:3"},
        {"wide.mpg", 16, 9, "64:45,16:9"},
        // MPEG-1 has a table of pixel shapes: 4:3 on 625 lines is its code
        // for 702 wide pictures, so 720 pixels come out a little wider.
        {"normal.mpg", 4, 3, "178:163,445:326"},
        // 8:6 is 4:3.
        {"eight-by-six.vob", 8, 6, "16:15,4:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeMenu(c.name, c.numerator, c.denominator);
        EXPECT_EQ(Probe(), c.probed);
    }
}

// The pixel shape in the container's own field, as its demuxer reads the
// header alone: the coded stream is not looked at, so its aspect cannot
// stand in for a missing field.
std::string ContainerAspect(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return "not opened";
    std::string shape = "no stream";
    if (format->nb_streams > 0) {
        const AVRational aspect = format->streams[0]->sample_aspect_ratio;
        shape = std::to_string(aspect.num) + ":" + std::to_string(aspect.den);
    }
    avformat_close_input(&format);
    return shape;
}

TEST_F(Aspect, MatroskaCarriesTheAspectInItsOwnField) {
    struct Case {
        const char* name;
        int numerator, denominator;
        const char* shape;
    };
    const Case cases[] = {{"wide.mkv", 16, 9, "64:45"}, {"normal.mkv", 4, 3, "16:15"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeMenu(c.name, c.numerator, c.denominator);
        EXPECT_EQ(ContainerAspect(m_output), c.shape);
    }
}

TEST_F(Aspect, DvdauthorTakesAWideMenuAsWide) {
    struct Case {
        const char* name;
        int numerator, denominator;
        const char* attribute;
        int aspectBits;  // of the menu's video attributes in the title set's IFO
    };
    const Case cases[] = {{"wide.dvd", 16, 9, "16:9", 3}, {"normal.dvd", 4, 3, "4:3", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeMenu(c.name, c.numerator, c.denominator);
        const std::string xml = m_dir.File("dvd.xml");
        tamo::test::WriteFileBytes(
            xml, std::string("<dvdauthor><vmgm/><titleset><menus><video format=\"pal\" aspect=\"") + c.attribute +
                     "\"/><pgc><vob file=\"" + m_output + "\"/></pgc></menus><titles><pgc><vob file=\"" + m_output +
                     "\"/></pgc></titles></titleset></dvdauthor>");
        const std::string folder = m_dir.File(std::string("dvd-") + c.attribute);
        const std::string log = m_dir.File("dvdauthor.log");
        ASSERT_EQ(RunCommand("VIDEO_FORMAT=PAL dvdauthor -o '" + folder + "' -x '" + xml + "' > '" + log + "' 2>&1"), 0)
            << ReadFileBytes(log);
        const std::string report = ReadFileBytes(log);
        EXPECT_NE(report.find(std::string("INFO: Aspect ratio: ") + c.attribute), std::string::npos) << report;
        EXPECT_EQ(report.find("WARN"), std::string::npos) << report;
        const std::string ifo = ReadFileBytes(folder + "/VIDEO_TS/VTS_01_0.IFO");
        ASSERT_GT(ifo.size(), 0x100u);
        EXPECT_EQ((static_cast<unsigned char>(ifo[0x100]) >> 2) & 3, c.aspectBits);
    }
}

}  // namespace
