// Plays the library's scripts where FFmpeg has no demuxer for them: the clip a
// script delivers is served as an FFmpeg input of its own.
#pragma once

#include <optional>
#include <string>

#include "base/av_ptr.h"

namespace tamo {

// Whether a path is a script (extension ".avs") that FFmpeg cannot read
// itself and the script host serves instead.
bool IsServedByScriptHost(const char* path);

// Opens the clip of the script at scriptPath into input, as OpenInputFile
// does for a file: allocated (or null) is used for the open and freed when
// the open fails; options are handed to the open. A script that names a
// source FFmpeg can read, with a video stream, gives that source's video at
// 30000/1001 frames per second and its audio where it has some; any other
// script gives the clip of exactly ten seconds. The clip's duration is set
// before returning and survives avformat_find_stream_info. Fails, with FFmpeg's
// error, only when the script itself cannot be read or no clip can be made.
int OpenScriptClip(AVFormatContext* allocated, const char* scriptPath, AVDictionary** options,
                   InputFormatPtr& input);

// The bytes of a script file (cut after a length no script of this library
// reaches), or nothing when it cannot be read.
std::optional<std::string> ReadScriptFile(const char* scriptPath);

// OpenScriptClip for a script's bytes read before. With SourceOnly, a
// script whose source cannot be read fails rather than give the clip of a
// failed script: an input opened again must be the one it was.
enum class ClipFallback { FailedScriptClip, SourceOnly };
int OpenScriptBytes(AVFormatContext* allocated, const std::string& scriptBytes, AVDictionary** options,
                    InputFormatPtr& input, ClipFallback fallback = ClipFallback::FailedScriptClip);

}  // namespace tamo
