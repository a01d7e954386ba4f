// A packet that fails to decode in the middle of a menu video: in video 1 it
// is skipped and the menu goes on with the pictures after it; in another
// video it is not the video's end, and its rectangle goes on too.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "base/av_ptr.h"
#include "menu_fixture.h"
#include "support/decoded_video.h"

namespace {

using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
using tamo::test::Pixels;

constexpr int kPictures = 10;
constexpr int kDamaged = 5;  // the packet that fails to decode

// Ten 32x32 pictures, each a shade lighter than the one before, coded on
// their own (MJPEG), so that losing one leaves the others whole.
bool MakeRamp(const std::string& path) {
    return tamo::test::Ffmpeg("-f lavfi -i color=c=black:s=32x32:r=25,geq=lum=20+20*N:cb=128:cr=128 -frames:v " +
                              std::to_string(kPictures) + " -c:v mjpeg -q:v 2 " + path);
}

// Zeroes the payload of video packet number index where the demuxer found it
// in the file; the decoder then finds no picture data in it.
bool DamagePacket(const std::string& path, int index) {
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return false;
    tamo::InputFormatPtr input(opened);
    tamo::PacketPtr packet(av_packet_alloc());
    std::string payload;
    int64_t position = -1;
    for (int seen = 0; av_read_frame(input.get(), packet.get()) >= 0; av_packet_unref(packet.get())) {
        if (input->streams[packet->stream_index]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        if (seen++ == index) {
            payload.assign(reinterpret_cast<const char*>(packet->data), packet->size);
            position = packet->pos;
        }
    }
    std::string bytes = tamo::test::ReadFileBytes(path);
    const size_t at = position < 0 ? std::string::npos : bytes.find(payload, static_cast<size_t>(position));
    if (payload.empty() || at == std::string::npos) return false;
    bytes.replace(at, payload.size(), payload.size(), '\0');
    tamo::test::WriteFileBytes(path, bytes);
    return true;
}

// Luma of every picture of the ramp as the library's path gives it (the
// full-range MJPEG pictures converted to studio range).
std::vector<double> RampLuma(const std::string& path) {
    const DecodedVideo ramp = DecodeVideoFile(path, Pixels::Keep);
    std::vector<double> luma;
    for (const auto& frame : ramp.frames) luma.push_back(frame.Mean(0, 4, 4, 24, 24));
    return luma;
}

struct DamageCase {
    const char* name;
    int damagedVideo;  // 1 or 2; the other one is whole
    // For every output frame, the ramp picture that each rectangle shows.
    std::vector<int> videoOnePictures;
    std::vector<int> videoTwoPictures;
};

using DecodeErrors = tamo::test::MenuFixture;

TEST_F(DecodeErrors, TheMenuGoesOnWithThePicturesAfterTheDamagedPacket) {
    const DamageCase cases[] = {
        // Video 1's damaged packet gives no frame, and the other videos
        // are not read for it.
        {"in video 1", 1, {0, 1, 2, 3, 4, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // Another video reads on past it in the same frame; after its last
        // picture its rectangle keeps that one.
        {"in video 2", 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 6, 7, 8, 9, 9}},
    };
    const std::string whole = m_dir.File("whole.avi");
    const std::string damaged = m_dir.File("damaged.avi");
    ASSERT_TRUE(MakeRamp(whole));
    ASSERT_TRUE(MakeRamp(damaged));
    ASSERT_TRUE(DamagePacket(damaged, kDamaged));
    const DecodedVideo check = DecodeVideoFile(damaged);
    ASSERT_EQ(check.decodeErrors, 1) << "the damaged packet fails to decode";
    ASSERT_EQ(check.frames.size(), static_cast<size_t>(kPictures - 1));
    const std::vector<double> luma = RampLuma(whole);
    ASSERT_EQ(luma.size(), static_cast<size_t>(kPictures));

    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        SetBackground("blue", "64x32");
        for (int number = 1; number <= 2; ++number) {
            const std::string& path = number == c.damagedVideo ? damaged : whole;
            int32_t added = 0;
            ASSERT_EQ(m_object->AddVideo(path.c_str(), &added), 1) << std::hex << m_object->LastError();
            ASSERT_EQ(m_object->SetVideoPos(added, 0, 32 * (number - 1), 32, 32), 1);
        }
        m_object->SetCutTime(0, 20);
        SetOutput("menu.mpg");
        ASSERT_EQ(m_object->MakeMenu(), 1) << std::hex << m_object->LastError();

        const DecodedVideo menu = DecodeVideoFile(m_output, Pixels::Keep);
        ASSERT_EQ(menu.frames.size(), c.videoOnePictures.size());
        for (size_t k = 0; k < menu.frames.size(); ++k) {
            // Lossy coding keeps a flat block within a few steps; the ramp's
            // shades lie about 17 apart.
            EXPECT_NEAR(menu.frames[k].Mean(0, 4, 4, 24, 24), luma[c.videoOnePictures[k]], 5) << "frame " << k;
            EXPECT_NEAR(menu.frames[k].Mean(0, 36, 4, 24, 24), luma[c.videoTwoPictures[k]], 5) << "frame " << k;
        }
    }
}

}  // namespace
