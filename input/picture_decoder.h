// CPictureDecoder: opens the background picture's file, decodes its first
// complete video picture and scales it into a planar YUV 4:2:0 picture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/av_ptr.h"
#include "base/result_codes.h"

namespace tamo {

class MediaInput;

class CPictureDecoder {
public:
    CPictureDecoder();
    virtual ~CPictureDecoder();
    CPictureDecoder(const CPictureDecoder&) = delete;
    CPictureDecoder& operator=(const CPictureDecoder&) = delete;

    // 1 when the source is open with a decoder on every audio and video
    // stream and at least one video stream; 0 with LastError set otherwise.
    int ffmpeg_setinputpath(const char* path);
    int SetTargetSize(uint32_t width, uint32_t height);
    // 1 when Picture() holds the scaled first picture; 0 with LastError set.
    int ffmpeg_decode();

    // The produced picture (YUV 4:2:0, packed planes), or null.
    AVFrame* Picture() const { return m_frame.get(); }
    // Size of the produced picture: the target size when both parts are
    // non-zero, otherwise the source's own size.
    int32_t PictureWidth() const;
    int32_t PictureHeight() const;

    ResultCode LastError() const { return m_lastError; }
    int32_t SourceWidth() const { return m_width; }
    int32_t SourceHeight() const { return m_height; }
    uint32_t TargetWidth() const { return m_targetWidth; }
    uint32_t TargetHeight() const { return m_targetHeight; }
    bool ScriptRetried() const { return m_scriptRetried != 0; }

private:
    // One attempt at opening the source: the extension test, the script for
    // files read through one, the open, stream information, decoders.
    int OpenAttempt(const std::string& path, std::unique_ptr<MediaInput>& input);
    int OpenDecoders(MediaInput& input);
    // Reads and decodes packets until a video packet completes a picture.
    int DecodeFirstPicture(AVPacket* packet, AVFrame* picture);
    // Scales the decoded picture into the produced picture.
    int ScalePicture(const AVFrame* picture);

    int32_t m_width = 0;
    int32_t m_height = 0;
    FramePtr m_frame;
    ResultCode m_lastError = 0;
    std::unique_ptr<MediaInput> m_input;
    uint32_t m_targetWidth = 0;
    uint32_t m_targetHeight = 0;
    int32_t m_scriptRetried = 0;
    int32_t m_hasVideo = 0;
};

}  // namespace tamo
