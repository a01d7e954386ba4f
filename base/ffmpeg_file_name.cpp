/*
 * On Windows, re-encodes a path in two hops, code page to UTF-16 and then to UTF-8, and returns
 * the bytes it was given when either length query fails.
 */
#include "base/ffmpeg_file_name.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tamo {

#ifdef _WIN32
std::string FfmpegFileName(const std::string& path) {
    bool ascii = true;
    for (const char c : path) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // ASCII bytes are the same in UTF-8. An empty path leaves here too, so the calls below never
    // get a length of 0, which they reject.
    if (ascii) return path;
    const int wideLength = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(),
                                               static_cast<int>(path.size()), nullptr, 0);
    if (wideLength <= 0) return path;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(),
                        wideLength);
    const int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (utf8Length <= 0) return path;
    std::string utf8(static_cast<size_t>(utf8Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), utf8Length, nullptr, nullptr);
    return utf8;
}
#else
std::string FfmpegFileName(const std::string& path) { return path; }
#endif

}  // namespace tamo
