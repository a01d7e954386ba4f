#include "cli/words/font_choice.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>

#ifdef TAMO_HAVE_LIBASS
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

#ifdef TAMO_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// Windows names a dialog of its own so.
#undef ChooseFont
#endif

#include "cli/words/font_name.h"

namespace tamomakemenu {

namespace {


// The family FreeType reads from the font's bytes; empty when it reads none.
std::string FamilyOf(const std::vector<char>& data) {
#ifndef TAMO_HAVE_LIBASS
    // Without FreeType the file's family is not known; the words are not
    // drawn in such a build anyway.
    return data.empty() ? "" : "font file";
#else
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return "";
    const std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> libraryOwner(library, FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), static_cast<FT_Long>(data.size()), 0,
                           &face) != 0) {
        return "";
    }
    const std::string family = face->family_name != nullptr ? face->family_name : "";
    FT_Done_Face(face);
    return family;
#endif
}

FontChoice FromFile(const std::string& path) {
    FontChoice choice;
    choice.file = path;
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    // Read through the stream, not its buffer: a failure while reading then
    // marks the stream bad instead of throwing out of here.
    std::vector<char> block(64 * 1024);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        choice.fileData.insert(choice.fileData.end(), block.begin(), block.begin() + in.gcount());
    }
    if (!in.good() && !in.eof()) choice.error = "--font '" + path + "': the file cannot be read";
    else choice.family = FamilyOf(choice.fileData);
    if (choice.error.empty() && choice.family.empty()) {
        choice.error = "--font '" + path + "': not a font file (TrueType or OpenType) that can be read";
    }
    return choice;
}

#ifdef _WIN32
// The font the Windows packages ship: fonts\DejaVuSans.ttf beside the program.
std::string ShippedFontFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return "";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::filesystem::path font = std::filesystem::path(path).parent_path() / L"fonts" / L"DejaVuSans.ttf";
    return font.u8string();
}
#endif

#ifdef TAMO_HAVE_FONTCONFIG
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct ConfigDestroyer {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// The installed font fontconfig gives for `family`: its family and file.
// Asked of a configuration of its own, destroyed after the question: the
// process's default one is never destroyed, and what fontconfig allocated
// reading its files into it shows as leaked at the end.
bool Match(const std::string& family, std::string& matchedFamily, std::string& matchedFile,
           std::vector<std::string>& allFamilies) {
    const std::unique_ptr<FcConfig, ConfigDestroyer> config(FcInitLoadConfigAndFonts());
    if (!config) return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
    if (pattern == nullptr) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config.get(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config.get(), pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* text = nullptr;
    for (int index = 0; FcPatternGetString(match, FC_FAMILY, index, &text) == FcResultMatch; ++index) {
        allFamilies.emplace_back(reinterpret_cast<const char*>(text));
    }
    if (!allFamilies.empty()) matchedFamily = allFamilies.front();
    if (FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch) matchedFile = reinterpret_cast<const char*>(text);
    FcPatternDestroy(match);
    return !matchedFamily.empty();
}
#endif

FontChoice FromFamily(const std::string& family) {
    FontChoice choice;
    choice.family = family;
#ifdef TAMO_HAVE_FONTCONFIG
    std::string matchedFamily;
    std::string matchedFile;
    std::vector<std::string> families;
    if (!Match(family, matchedFamily, matchedFile, families)) {
        choice.warning = "no font of the family '" + family + "' or any other is installed; the words may not show";
        return choice;
    }
    const bool installed = std::any_of(families.begin(), families.end(),
                                       [&](const std::string& name) { return Lower(name) == Lower(family); });
    if (!installed) {
        choice.warning = "the font family '" + family + "' is not installed; the words are drawn in '" +
                         matchedFamily + "' (" + matchedFile + ") instead";
        choice.family = matchedFamily;
    }
#endif
    return choice;
}

}  // namespace

FontChoice ChooseFont(const std::string& requested) {
    if (!requested.empty() && NamesFontFile(requested)) return FromFile(requested);
    // A name without a folder or a font's extension is a family, unless it
    // names a font file here.
    std::error_code error;
    if (!requested.empty() && std::filesystem::is_regular_file(std::filesystem::u8path(requested), error)) {
        FontChoice file = FromFile(requested);
        if (file.error.empty()) return file;
    }
#ifdef _WIN32
    if (requested.empty()) {
        const std::string shipped = ShippedFontFile();
        std::error_code error;
        if (!shipped.empty() && std::filesystem::is_regular_file(std::filesystem::u8path(shipped), error)) {
            return FromFile(shipped);
        }
    }
#endif
    return FromFamily(requested.empty() ? kDefaultFontFamily : requested);
}

}  // namespace tamomakemenu
