// What the encoder was told, read back from the written menu: B-frames, time
// stamps one frame apart, the rate fields of the MPEG sequence header, and an
// average bit rate that follows the setting.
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

using EncoderSettings = tamo::test::MenuFixture;

// The video stream as its packets hold it: the bytes of all packets and the
// first sequence header's rate fields.
struct VideoBytes {
    int64_t total = 0;
    int64_t headerMaxRate = -1;     // bit/s
    int64_t headerBufferSize = -1;  // bits
};

// Reads bits from a byte string, most significant first.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t Read(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++m_bit) {
            const size_t byte = m_bit / 8;
            const uint32_t bit = byte < m_size ? (m_data[byte] >> (7 - m_bit % 8)) & 1 : 0;
            value = value << 1 | bit;
        }
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_bit = 0;
};

const uint8_t* FindStartCode(const uint8_t* from, const uint8_t* end, uint8_t code) {
    for (const uint8_t* at = from; at + 4 <= end; ++at) {
        if (at[0] == 0 && at[1] == 0 && at[2] == 1 && at[3] == code) return at + 4;
    }
    return nullptr;
}

// The sequence header (00 00 01 B3) gives the rate in units of 400 bit/s
// and the buffer in units of 16 384 bits; an MPEG-2 sequence extension
// (00 00 01 B5, identifier 1) adds their high bits.
void ReadSequenceHeader(const uint8_t* data, size_t size, VideoBytes& bytes) {
    const uint8_t* end = data + size;
    const uint8_t* header = FindStartCode(data, end, 0xB3);
    if (header == nullptr) return;
    BitReader sequence(header, end - header);
    sequence.Read(12 + 12 + 4 + 4);  // size, aspect ratio, frame rate code
    int64_t rate = sequence.Read(18);
    sequence.Read(1);  // marker
    int64_t buffer = sequence.Read(10);
    const uint8_t* extension = FindStartCode(header, end, 0xB5);
    if (extension != nullptr && (extension[0] >> 4) == 1) {
        BitReader sequenceExtension(extension, end - extension);
        sequenceExtension.Read(4 + 8 + 1 + 2 + 2 + 2);  // identifier, profile, progressive, chroma, size ext
        rate |= static_cast<int64_t>(sequenceExtension.Read(12)) << 18;
        sequenceExtension.Read(1);  // marker
        buffer |= static_cast<int64_t>(sequenceExtension.Read(8)) << 10;
    }
    bytes.headerMaxRate = rate * 400;
    bytes.headerBufferSize = buffer * 16384;
}

VideoBytes ReadVideoBytes(const std::string& path) {
    VideoBytes bytes;
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return bytes;
    tamo::InputFormatPtr input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return bytes;
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    tamo::PacketPtr packet(av_packet_alloc());
    while (video >= 0 && av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == video) {
            if (bytes.headerMaxRate < 0) ReadSequenceHeader(packet->data, packet->size, bytes);
            bytes.total += packet->size;
        }
        av_packet_unref(packet.get());
    }
    return bytes;
}

// Every decoded frame, in display order, lies exactly one frame of the menu's
// rate after the one before: in the encoder's time base 1/rate, 0, 1, 2, ...
// The last one may have no time stamp: it is the P-frame that the decoder
// gives out at the end, and FFmpeg's program stream and AVI demuxers leave
// it without one (as they do for a file that the ffmpeg command writes).
void ExpectOneFrameApart(const DecodedVideo& video, int rate) {
    ASSERT_GE(video.frames.size(), 2u);
    const int64_t first = video.frames[0].pts;
    ASSERT_NE(first, AV_NOPTS_VALUE);
    for (size_t k = 0; k < video.frames.size(); ++k) {
        if (k + 1 == video.frames.size() && video.frames[k].pts == AV_NOPTS_VALUE) break;
        const int64_t sinceFirst = (video.frames[k].pts - first) * video.timeBaseNum * rate;
        ASSERT_EQ(sinceFirst, static_cast<int64_t>(k) * video.timeBaseDen)
            << "frame " << k << " at " << video.frames[k].pts << " in " << video.timeBaseNum << "/"
            << video.timeBaseDen;
    }
}

int CountPictures(const DecodedVideo& video, char type) {
    int count = 0;
    for (const auto& frame : video.frames) count += frame.pictureType == type;
    return count;
}

TEST_F(EncoderSettings, BFramesAndTimeStampsInEveryContainer) {
    struct Case {
        const char* name;
        bool mpegHeader;  // MPEG-1 or MPEG-2 video, with rate fields in its sequence header
    };
    const Case cases[] = {{"menu.mpg", true}, {"menu.vob", true}, {"menu.avi", false}, {"menu.mp4", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        SetBackground("blue", "64x48");
        AddSource("-f lavfi -i testsrc=s=64x48:r=25 -frames:v 60", 0, 0, 64, 48);
        m_object->SetCutTime(0, 2);
        SetOutput(c.name);
        ASSERT_EQ(m_object->MakeMenu(), 1) << std::hex << m_object->LastError();

        const DecodedVideo video = DecodeVideoFile(m_output);
        ASSERT_TRUE(video.opened);
        EXPECT_EQ(video.frames.size(), 51u);
        // At most two B-frames in a row, so at least a third of the frames
        // are I or P; with moving pictures the encoders use them.
        EXPECT_GT(CountPictures(video, 'B'), 0);
        ExpectOneFrameApart(video, 25);
        if (c.mpegHeader) {
            const VideoBytes bytes = ReadVideoBytes(m_output);
            EXPECT_EQ(bytes.headerMaxRate, 9'000'000);
            EXPECT_EQ(bytes.headerBufferSize, 327'680);
        }
    }
}

// Twenty seconds of noise at 176x144, more than 6 Mbit/s can carry, so the
// rate control and not the pictures decide the size. FFmpeg's MPEG-2 encoder
// lands within 1 % of the target over the menu on this machine (6.04 Mbit/s
// measured); 5 % either way leaves room for another FFmpeg build and still
// sees a rate off by a tenth, a half or twice.
TEST_F(EncoderSettings, TwentySecondMenuAveragesSixMegabits) {
    SetBackground("gray", "176x144");
    const std::string noise = m_dir.File("noise.nut");
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=gray:s=176x144:r=25,noise=alls=60:allf=t -frames:v 510 "
                                   "-c:v rawvideo -pix_fmt yuv420p " + noise));
    int32_t number = 0;
    ASSERT_EQ(m_object->AddVideo(noise.c_str(), &number), 1) << std::hex << m_object->LastError();
    ASSERT_EQ(m_object->SetVideoPos(number, 0, 0, 176, 144), 1);
    m_object->SetFrameRate(25.0f);
    m_object->SetCutTime(0, 20);
    SetOutput("menu.vob");
    ASSERT_EQ(m_object->MakeMenu(), 1) << std::hex << m_object->LastError();

    const DecodedVideo video = DecodeVideoFile(m_output);
    ASSERT_EQ(video.frames.size(), 501u);
    const double seconds = 501 / 25.0;
    const double bitRate = ReadVideoBytes(m_output).total * 8 / seconds;
    EXPECT_NEAR(bitRate, 6'000'000, 300'000);
}

}  // namespace
