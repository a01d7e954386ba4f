/*
 * Converts Windows names between their plain and long forms. The long form is built on the full
 * name, because the system takes a prefixed name as it stands, without resolving relative parts.
 */
#include "cli/disc/long_path.h"

#include <windows.h>

namespace tamomakemenu {

namespace {

const std::wstring kLongPrefix = L"\\\\?\\";
const std::wstring kLongShare = L"\\\\?\\UNC\\";

bool StartsWith(const std::wstring& text, const std::wstring& start) { return text.compare(0, start.size(), start) == 0; }

}  // namespace

std::wstring FullPathName(const std::wstring& name) {
    const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0) return name;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    // The first call's size counts the closing null, this length does not; a length not below size
    // means the name did not fit.
    if (length == 0 || length >= size) return name;
    full.resize(length);
    return full;
}

std::wstring LongPathForm(const std::wstring& name) {
    if (StartsWith(name, kLongPrefix)) return name;
    const std::wstring full = FullPathName(name);
    // \\server\share becomes \\?\UNC\server\share.
    if (StartsWith(full, L"\\\\")) return kLongShare + full.substr(2);
    return kLongPrefix + full;
}

std::wstring WithoutLongPrefix(const std::wstring& name) {
    // Tested first, since the share prefix also starts with the plain one.
    if (StartsWith(name, kLongShare)) return L"\\\\" + name.substr(kLongShare.size());
    if (StartsWith(name, kLongPrefix)) return name.substr(kLongPrefix.size());
    return name;
}

}  // namespace tamomakemenu
