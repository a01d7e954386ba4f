/*
 * Joins the rendered video and a sound track into one file, copying the video packets and encoding
 * the sound as it goes. MuxWithSound reads the render twice: CountFrames first finds the number of
 * pictures, which fixes the length of the sound, and a second pass copies the packets. Before each
 * timed video packet, SoundTrack is asked for sound up to a little beyond that picture, and hands
 * its packets to a callback that writes them. Failures leave as std::runtime_error with a message
 * meant for the user.
 */
#include "cli/dvd/sound_mux.h"

#include <stdexcept>

#include "base/av_ptr.h"
#include "cli/media/local_media_file.h"
#include "cli/dvd/program_stream.h"
#include "cli/dvd/sound_track.h"

namespace tamomakemenu {

namespace {

using tamo::PacketPtr;

// How far the sound may run ahead of the video while they are interleaved.
constexpr int64_t kSoundLead = kSoundRate / 2;

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// The output being muxed, in the container its container name asks for (a
// DVD program stream for ".dvd").
tamo::OutputFormatPtr NewMuxedFile(const SoundMuxJob& job) {
    // Only the name's extension is matched here; no file of that name is opened.
    const AVOutputFormat* format = av_guess_format(nullptr, job.containerName.c_str(), nullptr);
    if (format == nullptr) Fail("output file '" + job.outputName + "': no container for this name");
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, format, nullptr, nullptr) < 0 || context == nullptr) {
        Fail("out of memory");
    }
    return tamo::OutputFormatPtr(context);
}

struct VideoSource {
    tamo::InputFormatPtr input;
    int stream = -1;
};

VideoSource OpenRenderedVideo(const std::string& path) {
    VideoSource video{OpenMediaFile(path), -1};
    if (video.input == nullptr) Fail("the rendered menu '" + path + "' cannot be read back");
    video.stream = av_find_best_stream(video.input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video.stream < 0) Fail("the rendered menu '" + path + "' holds no video");
    return video;
}

struct RenderedFrames {
    int64_t count = 0;
    // The first picture's time, in its stream's time base.
    int64_t firstStamp = AV_NOPTS_VALUE;
};

// Reads the file to its end, counting each packet of the video stream as one picture. The input is
// opened for this pass alone, so the copying pass starts again from the first packet.
RenderedFrames CountFrames(const std::string& path) {
    VideoSource video = OpenRenderedVideo(path);
    PacketPtr packet(av_packet_alloc());
    if (packet == nullptr) Fail("out of memory");
    RenderedFrames frames;
    while (av_read_frame(video.input.get(), packet.get()) >= 0) {
        if (packet->stream_index == video.stream) {
            // The decoding time is preferred, as in the copying loop, so that both measure from
            // the same clock.
            if (frames.count++ == 0) frames.firstStamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        }
        av_packet_unref(packet.get());
    }
    return frames;
}

// Where the video starts. A program stream of one picture reads back with
// no start time (nor a decoding time): its picture's own time stands.
int64_t VideoStart(const AVStream& stream, const RenderedFrames& frames) {
    if (stream.start_time != AV_NOPTS_VALUE) return stream.start_time;
    return frames.firstStamp != AV_NOPTS_VALUE ? frames.firstStamp : 0;
}

// The menu's length in sound samples.
int64_t SamplesFor(int64_t frames, AVRational frameRate) {
    if (frameRate.num <= 0 || frameRate.den <= 0) Fail("the rendered menu has no frame rate");
    // At 48 kHz, 250 frames at 25 per second give 480000 samples, and 300 frames at 30000/1001
    // give 480480. Working from the fraction keeps the second case exact.
    return av_rescale(frames, static_cast<int64_t>(kSoundRate) * frameRate.den, frameRate.num);
}

AVStream* AddStream(AVFormatContext* context) {
    AVStream* stream = avformat_new_stream(context, nullptr);
    if (stream == nullptr) Fail("out of memory");
    return stream;
}

// FFmpeg takes over the packet's reference and leaves the packet blank, so callers need not
// release it after a write.
void Write(AVFormatContext* context, AVPacket& packet, const std::string& outputName) {
    if (av_interleaved_write_frame(context, &packet) < 0) {
        Fail("output file '" + outputName + "': the file cannot be written (the disk may be full)");
    }
}

}  // namespace

void MuxWithSound(const SoundMuxJob& job, const std::function<bool()>& stopRequested) {
    const RenderedFrames frames = CountFrames(job.videoPath);
    if (frames.count == 0) Fail("output file '" + job.outputName + "': the menu has no frame, so no sound is added");
    VideoSource video = OpenRenderedVideo(job.videoPath);
    AVStream* videoIn = video.input->streams[video.stream];
    const int64_t totalSamples = SamplesFor(frames.count, videoIn->r_frame_rate);

    const tamo::OutputFormatPtr muxed = NewMuxedFile(job);
    AVFormatContext* context = muxed.get();
    // The encoder must know this before it opens, so the container is chosen before the sound
    // track is made.
    const bool globalHeader = (context->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    const std::string soundName = job.soundSource.empty() ? "the silent track" : "sound '" + job.soundSource + "'";
    std::unique_ptr<SoundTrack> sound;
    try {
        // A sound that cannot be opened fails here, before the output file is created.
        sound = std::make_unique<SoundTrack>(job.soundSource, job.codec, totalSamples, globalHeader);
    } catch (const SoundError& error) {
        Fail(soundName + ": " + error.what());
    }

    AVStream* videoOut = AddStream(context);
    if (avcodec_parameters_copy(videoOut->codecpar, videoIn->codecpar) < 0) Fail("out of memory");
    // The tag belongs to the container that was read; zero lets the muxer pick its own.
    videoOut->codecpar->codec_tag = 0;
    videoOut->time_base = videoIn->time_base;
    videoOut->avg_frame_rate = videoIn->avg_frame_rate;
    videoOut->r_frame_rate = videoIn->r_frame_rate;
    AVStream* soundOut = AddStream(context);
    if (avcodec_parameters_from_context(soundOut->codecpar, &sound->Encoder()) < 0) Fail("out of memory");
    soundOut->time_base = sound->Encoder().time_base;

    tamo::Options openOptions;
    if (!AllowFilesOnly(openOptions) ||
        avio_open2(&context->pb, LocalFileUrl(job.writePath).c_str(), AVIO_FLAG_WRITE, nullptr, openOptions.Get()) <
            0) {
        Fail("output file '" + job.outputName + "': the file cannot be created");
    }
    // Muxers without these options leave them unused.
    tamo::Options muxOptions;
    if (!muxOptions.Set("packetsize", kDvdPacketSize) || !muxOptions.Set("muxrate", kDvdMuxRate)) Fail("out of memory");
    if (avformat_write_header(context, muxOptions.Get()) < 0) {
        Fail("output file '" + job.outputName + "': the container refuses the menu's streams");
    }

    // The sound starts with the video's first picture.
    const int64_t videoStart = VideoStart(*videoIn, frames);
    // Computed only after the header is written, because avformat_write_header may replace the
    // time base asked for on a stream.
    const int64_t soundStart = av_rescale_q(videoStart, videoIn->time_base, soundOut->time_base);
    const auto writeSound = [&](AVPacket& packet) {
        packet.stream_index = soundOut->index;
        // Encoder times count samples from zero. In a stream counting 1/90000 s, sample 1536 at 48
        // kHz becomes 2880, and the video's start is then added.
        av_packet_rescale_ts(&packet, sound->Encoder().time_base, soundOut->time_base);
        packet.pts += soundStart;
        packet.dts += soundStart;
        Write(context, packet, job.outputName);
    };
    PacketPtr packet(av_packet_alloc());
    if (packet == nullptr) Fail("out of memory");
    try {
        while (av_read_frame(video.input.get(), packet.get()) >= 0) {
            // Asked once per packet read, so a stop takes effect between packets.
            if (stopRequested()) Fail("stopped while the sound was being added");
            if (packet->stream_index != video.stream) {
                av_packet_unref(packet.get());
                continue;
            }
            const int64_t at = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            if (at != AV_NOPTS_VALUE) {
                // The picture's place in samples since the video's start. One second in, at 48
                // kHz, this is 48000, and with the lead of half a second the sound is encoded up
                // to sample 72000.
                const int64_t videoSample = av_rescale_q(at - videoStart, videoIn->time_base, AVRational{1, kSoundRate});
                sound->EncodeUpTo(videoSample + kSoundLead, writeSound);
            }
            // A lone picture is decoded when it is shown; left without a
            // decoding time, the muxer would guess one a frame earlier.
            if (frames.count == 1 && packet->dts == AV_NOPTS_VALUE) packet->dts = packet->pts;
            packet->stream_index = videoOut->index;
            // The byte position refers to the file that was read and means nothing in the new one.
            packet->pos = -1;
            av_packet_rescale_ts(packet.get(), videoIn->time_base, videoOut->time_base);
            Write(context, *packet, job.outputName);
        }
        // Encodes what is left after the last picture and flushes the encoder; it adds nothing if
        // the lead had already carried the sound to its end.
        sound->EncodeUpTo(totalSamples, writeSound);
    } catch (const SoundError& error) {
        // Only the track's own errors get the sound's name in front; those thrown by Fail already
        // name their file and pass by this handler.
        Fail(soundName + ": " + error.what());
    }
    // Also writes out the packets still held back for interleaving, so a full disk may show only
    // here.
    if (av_write_trailer(context) < 0) {
        Fail("output file '" + job.outputName + "': the file cannot be written (the disk may be full)");
    }
}

}  // namespace tamomakemenu
