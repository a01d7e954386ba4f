#include "platform/system_name_win32.h"

#include <windows.h>

#include <optional>

#include "platform/unicode_text.h"

namespace tamo::platform {

namespace {

std::wstring AnsiBytesAsWide(const char* name) {
    const int length = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

bool StartsWith(const std::wstring& text, const wchar_t* start) { return text.rfind(start, 0) == 0; }

// The "\\?\" form of a long name: absolute, with backslashes, as the
// system would have read it itself.
std::wstring LongForm(const std::wstring& name) {
    if (StartsWith(name, L"\\\\?\\") || StartsWith(name, L"\\\\.\\")) return name;
    const DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (length == 0) return name;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return name;
    full.resize(written);
    if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\")) return full;
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace

std::wstring SystemName(const char* name) {
    if (name == nullptr) return std::wstring();
    const std::optional<std::u16string> utf16 = Utf16FromUtf8(name);
    std::wstring wide = utf16 ? std::wstring(utf16->begin(), utf16->end()) : AnsiBytesAsWide(name);
    if (wide.size() >= MAX_PATH - 12) wide = LongForm(wide);
    return wide;
}

std::string NameFromSystem(const wchar_t* name, size_t length) {
    const std::u16string utf16(name, name + length);
    return Utf8FromUtf16(utf16.c_str()).value_or(std::string());
}

}  // namespace tamo::platform
