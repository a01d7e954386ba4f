#include "support/decoded_subpicture.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "base/av_ptr.h"
#include "support/opened_stream.h"

namespace tamo::test {

namespace {

// A decoded subtitle, freed with what it holds.
struct OwnedSubtitle {
    AVSubtitle value{};
    OwnedSubtitle() = default;
    OwnedSubtitle(const OwnedSubtitle&) = delete;
    OwnedSubtitle& operator=(const OwnedSubtitle&) = delete;
    ~OwnedSubtitle() { avsubtitle_free(&value); }
};

// The subpicture's control sequences, with every contrast command set to
// opaque for all four values. A subpicture unit: its size (2 bytes), the
// offset of its first control sequence (2 bytes); each sequence a delay
// (2 bytes), the offset of the next (2 bytes, its own for the last), then
// commands up to 0xff.
void MadeOpaque(std::vector<uint8_t>& unit) {
    if (unit.size() < 4) return;
    size_t sequence = static_cast<size_t>(unit[2]) << 8 | unit[3];
    for (int guard = 0; guard < 16 && sequence + 4 <= unit.size(); ++guard) {
        const size_t next = static_cast<size_t>(unit[sequence + 2]) << 8 | unit[sequence + 3];
        size_t at = sequence + 4;
        static const int kArgumentBytes[] = {0, 0, 0, 2, 2, 6, 4};
        while (at < unit.size() && unit[at] != 0xff && unit[at] < 7) {
            const uint8_t command = unit[at];
            if (command == 4 && at + 2 < unit.size()) unit[at + 1] = unit[at + 2] = 0xff;
            at += 1 + kArgumentBytes[command];
        }
        if (next == sequence) return;
        sequence = next;
    }
}

}  // namespace

DecodedSubpicture DecodeFirstSubpicture(const std::string& path) {
    DecodedSubpicture picture;
    const std::optional<OpenedStream> opened = OpenBestStream(path, AVMEDIA_TYPE_SUBTITLE);
    if (!opened || opened->codec->id != AV_CODEC_ID_DVD_SUBTITLE) return picture;
    AVFormatContext* input = opened->input.get();
    AVCodecContext* decoder = opened->decoder.get();
    const int index = opened->index;
    // The unit whole, from the packets of the stream up to its size.
    std::vector<uint8_t> unit;
    PacketPtr packet(av_packet_alloc());
    while (av_read_frame(input, packet.get()) >= 0) {
        if (packet->stream_index == index) unit.insert(unit.end(), packet->data, packet->data + packet->size);
        av_packet_unref(packet.get());
        if (unit.size() >= 2 && unit.size() >= (static_cast<size_t>(unit[0]) << 8 | unit[1])) break;
    }
    if (unit.size() < 4) return picture;
    unit.resize(static_cast<size_t>(unit[0]) << 8 | unit[1]);
    MadeOpaque(unit);

    PacketPtr whole(av_packet_alloc());
    if (av_new_packet(whole.get(), static_cast<int>(unit.size())) < 0) return picture;
    std::copy(unit.begin(), unit.end(), whole->data);
    OwnedSubtitle subtitle;
    int got = 0;
    if (avcodec_decode_subtitle2(decoder, &subtitle.value, &got, whole.get()) < 0 || !got ||
        subtitle.value.num_rects < 1 || subtitle.value.rects[0]->type != SUBTITLE_BITMAP) {
        return picture;
    }
    const AVSubtitleRect& rect = *subtitle.value.rects[0];
    picture.decoded = true;
    picture.left = rect.x;
    picture.top = rect.y;
    picture.width = rect.w;
    picture.height = rect.h;
    for (int y = 0; y < rect.h; ++y) {
        picture.values.insert(picture.values.end(), rect.data[0] + static_cast<ptrdiff_t>(y) * rect.linesize[0],
                              rect.data[0] + static_cast<ptrdiff_t>(y) * rect.linesize[0] + rect.w);
    }
    return picture;
}

}  // namespace tamo::test
