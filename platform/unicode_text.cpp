#include "platform/unicode_text.h"

namespace tamo::platform {

namespace {

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(std::string& text, char32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendUtf16(std::u16string& text, char32_t code) {
    if (code < 0x10000) {
        text += static_cast<char16_t>(code);
    } else {
        code -= 0x10000;
        text += static_cast<char16_t>(0xD800 | (code >> 10));
        text += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
    }
}

// The code of the sequence that starts at text[index], with index moved
// past it; nothing for bytes that are no valid UTF-8.
std::optional<char32_t> NextUtf8Code(const std::string& text, size_t& index) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(index);
    size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++index;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - index < length) return std::nullopt;
    for (size_t offset = 1; offset < length; ++offset) {
        const unsigned char next = byte(index + offset);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code)) return std::nullopt;
    index += length;
    return code;
}

}  // namespace

std::optional<std::string> Utf8FromUtf16(const char16_t* text) {
    if (text == nullptr) return std::nullopt;
    std::string utf8;
    for (size_t index = 0; text[index] != 0; ++index) {
        char32_t code = text[index];
        if (IsLowSurrogate(code)) return std::nullopt;
        if (IsHighSurrogate(code)) {
            const char32_t low = text[index + 1];
            if (!IsLowSurrogate(low)) return std::nullopt;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            ++index;
        }
        AppendUtf8(utf8, code);
    }
    return utf8;
}

std::optional<std::u16string> Utf16FromUtf8(const std::string& text) {
    std::u16string utf16;
    size_t index = 0;
    while (index < text.size()) {
        const std::optional<char32_t> code = NextUtf8Code(text, index);
        if (!code) return std::nullopt;
        AppendUtf16(utf16, *code);
    }
    return utf16;
}

}  // namespace tamo::platform
