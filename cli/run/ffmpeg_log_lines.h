// FFmpeg's own messages with --progress json --verbose: each of its lines
// becomes a JSON line of its own on standard error, {"ffmpeg":"...",
// "level":"..."}, so that the stream stays one JSON object a line.
#pragma once

namespace tamomakemenu {

// Sends FFmpeg's log through the JSON lines from now on.
void LogFfmpegAsJsonLines();

// Writes what FFmpeg logged without ending its line yet.
void FlushFfmpegLog();

}  // namespace tamomakemenu
