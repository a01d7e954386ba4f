/*
 * Converts file names between the forms a call passes and the form they are held in. On Windows a
 * narrow name goes from the ANSI code page through UTF-16 to UTF-8, and one that cannot be
 * converted is held as its original bytes. The way back tests its result by running it through the
 * forward conversion. Elsewhere narrow names stay the same bytes both ways.
 */
#include "base/host_file_name.h"

#include "platform/unicode_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tamo {

std::optional<std::string> NameFromWideCall(const char16_t* name) { return platform::Utf8FromUtf16(name); }

std::optional<std::u16string> WideCallForm(const std::string& name) { return platform::Utf16FromUtf8(name); }

#ifdef _WIN32
namespace {

bool IsAscii(const std::string& text) {
    // The cast matters where char is signed: byte 0xE9 would compare as -23 and pass for ASCII.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::string NameFromNarrowCall(const char* bytes) {
    const std::string path(bytes);
    if (IsAscii(path)) return path;
    // The flag makes bytes invalid in the code page fail instead of being replaced. The length
    // excludes the terminator, so the result has none; an empty name, whose zero length the call
    // rejects, has already returned as ASCII.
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

std::optional<std::string> NarrowCallForm(const std::string& name) {
    if (IsAscii(name)) return name;
    const std::optional<std::u16string> utf16 = platform::Utf16FromUtf8(name);
    // Not UTF-8, so these may be bytes NameFromNarrowCall kept unconverted; they go back as they
    // are.
    if (!utf16) return name;
    const std::wstring wide(utf16->begin(), utf16->end());
    BOOL lost = FALSE;
    // Without best-fit mapping, a character the code page lacks sets lost rather than becoming a
    // lookalike that names another file.
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, &lost);
    if (length <= 0 || lost) return std::nullopt;
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), narrow.data(),
                        length, nullptr, &lost);
    // Exactly: the narrow bytes read back give the same name.
    if (lost || NameFromNarrowCall(narrow.c_str()) != name) return std::nullopt;
    return narrow;
}
#else
std::string NameFromNarrowCall(const char* bytes) { return bytes; }

std::optional<std::string> NarrowCallForm(const std::string& name) { return name; }
#endif

}  // namespace tamo
