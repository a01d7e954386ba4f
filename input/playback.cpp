// A menu video's start and loop: the pictures before the start are dropped,
// and a looped video goes back to its start picture when its input ends.
#include "input/media_input.h"

#include <algorithm>

namespace tamo {

void MediaInput::SetStart(int64_t microseconds) noexcept {
    m_start = microseconds;
    // Nothing has been read for the menu yet: a start of 0 is where reading is.
    m_atStart = microseconds == 0;
}

MediaInput::Step MediaInput::NextPlaybackStep(AVFrame* picture) {
    if (m_stillPicture) return av_frame_ref(picture, m_stillPicture.get()) < 0 ? Step::DecodeError : Step::Picture;
    if (!m_atStart && !GoToStart(false)) return Step::EndOfInput;

    const Step step = NextDecodedStep(picture);
    if (step == Step::EndOfInput) return EndOfPass(picture);
    if (step != Step::Picture) return step;
    GiveTimeIfMissing(*picture);
    if (m_checkLanding) {
        m_checkLanding = false;
        // Some demuxers (mp4 with B-frames, which indexes decoding times)
        // land on a key picture shown after the start: seek further back.
        // Others (transport streams with few key pictures) land after it
        // even from their beginning: decode from the first picture then.
        if (IsAfterStart(*picture) && (SeekBackFurther() || ReadFromFirstPicture())) {
            av_frame_unref(picture);
            return Step::NoPicture;
        }
    }
    if (m_dropping && IsBeforeStart(*picture)) {
        if (!m_lastDropped) m_lastDropped.reset(av_frame_alloc());
        if (m_lastDropped) {
            av_frame_unref(m_lastDropped.get());
            av_frame_move_ref(m_lastDropped.get(), picture);
        }
        av_frame_unref(picture);
        return Step::NoPicture;
    }
    m_dropping = false;
    m_passGavePicture = true;
    if (m_lastDropped) av_frame_unref(m_lastDropped.get());
    return step;
}

MediaInput::Step MediaInput::EndOfPass(AVFrame* picture) {
    // A start at or past the end: the video's last picture stands for it.
    if (m_dropping) {
        if (m_lastDropped && m_lastDropped->buf[0] != nullptr) {
            m_dropping = false;
            if (m_loop && !m_passGavePicture) {
                // Going round would find nothing after the start again.
                m_stillPicture = std::move(m_lastDropped);
                return av_frame_ref(picture, m_stillPicture.get()) < 0 ? Step::DecodeError : Step::Picture;
            }
            av_frame_move_ref(picture, m_lastDropped.get());
            m_passGavePicture = true;
            return Step::Picture;
        }
    }
    // A seek that found no picture before the end (raw streams, transport
    // streams with few key pictures, a JPEG read in pieces): the start is
    // looked for again from the first picture, and a start past the end
    // gives the last one.
    if (!m_passGavePicture && ReadFromFirstPicture()) return Step::NoPicture;
    m_dropping = false;
    // A loop needs a picture in each pass, or it would go round for ever;
    // one that has gone round and finds none cannot go on.
    if (m_loop && m_rewound && !m_passGavePicture) {
        m_loop = false;
        return Step::LoopBroken;
    }
    if (!m_loop || !m_passGavePicture) return Step::EndOfInput;
    m_passGavePicture = false;
    if (!GoToStart(true)) {
        m_loop = false;
        return Step::LoopBroken;
    }
    m_rewound = true;
    return Step::NoPicture;
}

bool MediaInput::GoToStart(bool rewinding) {
    m_atStart = true;
    m_dropping = m_start > 0;
    if (m_seekingAllowed && SeekToStart()) return true;
    // The first time, reading is still at the first picture, unless the
    // failed seek read on: the pictures before the start are decoded and
    // dropped from there.
    if (!rewinding && m_readingFromFirstPicture) return true;
    return ReopenAtFirstPicture() || !rewinding;
}

void MediaInput::GiveTimeIfMissing(AVFrame& picture) {
    // Raw streams carry no times, and a program stream's last pictures may
    // lack one: such a picture comes one picture's length after the one
    // before it, the first of an input at the input's start.
    int64_t time = picture.best_effort_timestamp != AV_NOPTS_VALUE ? picture.best_effort_timestamp : picture.pts;
    if (m_pictureStream >= m_format->nb_streams) return;
    AVStream* stream = m_format->streams[m_pictureStream];
    if (time == AV_NOPTS_VALUE) {
        const AVRational rate = av_guess_frame_rate(m_format.get(), stream, &picture);
        if (m_lastPictureTime != AV_NOPTS_VALUE && m_lastPictureStream == m_pictureStream && rate.num > 0 &&
            rate.den > 0) {
            time = m_lastPictureTime + std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), stream->time_base));
        } else if (m_readingFromFirstPicture && m_lastPictureTime == AV_NOPTS_VALUE) {
            time = av_rescale_q(InputStartTime(), AV_TIME_BASE_Q, stream->time_base);
        }
        picture.best_effort_timestamp = time;
    }
    m_lastPictureTime = time;
    m_lastPictureStream = m_pictureStream;
}

bool MediaInput::ReadFromFirstPicture() {
    // Once per pass, and only where a seek put reading elsewhere.
    if (m_readingFromFirstPicture) return false;
    m_checkLanding = false;
    if (!ReopenAtFirstPicture()) return false;
    m_dropping = m_start > 0;
    return true;
}

bool MediaInput::SeekToStart() {
    AVFormatContext* format = m_format.get();
    // Inputs without a file of their own (filter graphs, scripts) cannot seek.
    if (format->pb == nullptr || (format->pb->seekable & AVIO_SEEKABLE_NORMAL) == 0) return false;
    m_seekBack = 0;
    return SeekBefore(InputStartTime() + m_start);
}

bool MediaInput::SeekBefore(int64_t time) {
    // To the key picture at or before the time; the pictures from there to
    // the start are decoded and dropped.
    // A seek that fails may still have read on (to the end, looking for the time).
    m_readingFromFirstPicture = false;
    m_lastPictureTime = AV_NOPTS_VALUE;
    if (av_seek_frame(m_format.get(), -1, time, AVSEEK_FLAG_BACKWARD) < 0) return false;
    FlushDecoders();
    m_seekTarget = time;
    m_checkLanding = true;
    return true;
}

bool MediaInput::SeekBackFurther() {
    // One second back, then twice as far each time, down to the beginning.
    constexpr int64_t kFirstStepBack = AV_TIME_BASE;
    if (m_seekTarget <= InputStartTime()) return false;
    m_seekBack = m_seekBack == 0 ? kFirstStepBack : 2 * m_seekBack;
    const int64_t target = std::max(InputStartTime(), InputStartTime() + m_start - m_seekBack);
    return SeekBefore(target);
}

IoContextPtr MediaInput::TakeOpenFile() {
    if (m_io) return std::move(m_io);
    AVFormatContext* format = m_format.get();
    if (format->pb == nullptr || (format->flags & AVFMT_FLAG_CUSTOM_IO) != 0) return nullptr;
    // The format context no longer closes the file it opened: it is handed on.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return IoContextPtr(format->pb);
}

bool MediaInput::ReopenAtFirstPicture() {
    if (!m_reopen) return false;
    IoContextPtr file = TakeOpenFile();
    std::unique_ptr<MediaInput> fresh;
    if (!file || avio_seek(file.get(), 0, SEEK_SET) >= 0) fresh = m_reopen(file);
    if (fresh && fresh->StreamCount() != StreamCount()) {
        // The file goes back, out of the input that is not used.
        file = fresh->CloseKeepingFile();
        fresh.reset();
    }
    if (!fresh) {
        // Kept until the format context that still refers to it is closed.
        m_io = std::move(file);
        return false;
    }
    // Decoders go before the format context, and that before its I/O.
    m_decoders.clear();
    m_format.reset();
    m_io.reset();
    m_io = std::move(fresh->m_io);
    m_format = std::move(fresh->m_format);
    m_decoders = std::move(fresh->m_decoders);
    m_mayHoldPicture = std::move(fresh->m_mayHoldPicture);
    m_drained = false;
    m_readingFromFirstPicture = true;
    m_lastPictureTime = AV_NOPTS_VALUE;
    if (m_packet) av_packet_unref(m_packet.get());
    return true;
}

void MediaInput::FlushDecoders() {
    for (size_t index = 0; index < m_decoders.size(); ++index) {
        if (m_decoders[index]) avcodec_flush_buffers(m_decoders[index].get());
        m_mayHoldPicture[index] = false;
    }
    m_drained = false;
}

int64_t MediaInput::InputStartTime() const {
    return m_format->start_time == AV_NOPTS_VALUE ? 0 : m_format->start_time;
}

// The picture's time against the start, both in its stream's time base:
// negative before, 0 at, positive after. A picture without a time cannot be
// placed: it counts as the start picture.
int MediaInput::CompareWithStart(const AVFrame& picture) const {
    int64_t time = picture.best_effort_timestamp;
    if (time == AV_NOPTS_VALUE) time = picture.pts;
    if (time == AV_NOPTS_VALUE || m_pictureStream >= m_format->nb_streams) return 0;
    const AVRational timeBase = m_format->streams[m_pictureStream]->time_base;
    const int64_t start = av_rescale_q_rnd(InputStartTime() + m_start, AV_TIME_BASE_Q, timeBase,
                                           static_cast<AVRounding>(AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
    return time < start ? -1 : time > start ? 1 : 0;
}

}  // namespace tamo
