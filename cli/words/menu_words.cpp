/*
 * Turns a menu's title and labels into ink on its background and into flat shapes for its buttons.
 * The constructor settles the font, then the renderer, then the layout, which measures lines by
 * drawing them through two callbacks. The painting methods draw the placed lines again with the
 * same renderer and style, so that the ink fits the boxes measured for it. A font error ends
 * construction before there is a renderer or a layout, so Error() is to be read before the rest is
 * used.
 */
#include "cli/words/menu_words.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "cli/media/media_writer.h"
#include "cli/media/menu_reader.h"

namespace tamomakemenu {

namespace {

// A pixel counts as part of a letter from half covered up.
constexpr int kHardEdge = 128;

}  // namespace

// `options` is kept by reference and read again whenever a line is styled or painted, so it must
// outlive this object.
MenuWords::MenuWords(const Options& options, const Placement& placement,
                     const std::vector<std::optional<Ratio>>& aspects)
    : m_options(options), m_font(ChooseFont(options.words.font)) {
    if (!m_font.error.empty()) {
        m_error = m_font.error;
        return;
    }
    if (!m_font.warning.empty()) m_warnings.push_back(m_font.warning);
    const Ratio pixel = OutputPixelAspect(options.size, OutputDisplayAspect(options));
    // Made before the layout, since both callbacks below draw through it.
    m_renderer = std::make_unique<TextRenderer>(m_font, pixel.Value());
    const MeasureLine measure = [this](const std::string& line, int size) {
        // The video number 0 and the empty box only fill the struct: StyleOf reads nothing but the
        // size.
        TextStyle style = StyleOf(PlacedLine{line, size, 0, {}});
        const TextInk ink = m_renderer->Draw(line, style);
        return Size{ink.width, ink.height};
    };
    // How far the ink of a line reaches above its baseline. Both terms count down from the line's
    // top: a baseline at 30 with ink starting at 8 gives a rise of 22.
    const MeasureRise rise = [this](const std::string& line, int size) {
        return Baseline(size) - m_renderer->Draw(line, StyleOf(PlacedLine{line, size, 0, {}})).top;
    };
    m_layout = LayOutWords(options, placement, aspects, measure, rise);
    m_error = m_layout.error;
    m_warnings.insert(m_warnings.end(), m_layout.warnings.begin(), m_layout.warnings.end());
    WarnOfMissingCharacters();
    if (!options.buttons.empty() && options.highlightLook == HighlightLook::Text) {
        for (size_t video = 0; video < m_layout.rects.size(); ++video) {
            if (HasLetters(video)) continue;
            m_warnings.push_back("video " + std::to_string(video + 1) +
                                 " has no label to recolour; with --highlight text its button shows its frame");
        }
    }
}

void MenuWords::WarnOfMissingCharacters() {
    // Every line was drawn at least once to be measured.
    const std::set<unsigned>& missing = m_renderer->MissingCharacters();
    if (missing.empty()) return;
    constexpr size_t kNamed = 8;
    std::string codes;
    size_t named = 0;
    for (const unsigned code : missing) {
        // The ninth code ends the list. The set holds each code once, in ascending order, so ten
        // missing characters give the eight lowest and " and 2 more".
        if (named++ == kNamed) break;
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", code);
        codes += std::string(codes.empty() ? "" : ", ") + name;
    }
    if (missing.size() > kNamed) codes += " and " + std::to_string(missing.size() - kNamed) + " more";
    m_warnings.push_back("no installed font has the characters " + codes +
                         "; they show as empty boxes (install a font that has them, or give one with --font)");
}

bool MenuWords::HasLetters(size_t video) const {
    // A label of blanks alone leaves no ink and so an empty box, which counts as having no
    // letters.
    return std::any_of(m_layout.lines.begin(), m_layout.lines.end(), [&](const PlacedLine& line) {
        return line.video == static_cast<int>(video) && line.box.width > 0 && line.box.height > 0;
    });
}

TextStyle MenuWords::StyleOf(const PlacedLine& line) const {
    return TextStyle{m_font.family, line.size, m_options.words.colour, m_options.words.outline};
}

// Each size is drawn once and remembered, as the layout may ask for the same one repeatedly. The
// size is enough of a key because family, colour and outline are the same for all the words of a
// menu.
int MenuWords::Baseline(int size) {
    const auto known = m_baselines.find(size);
    if (known != m_baselines.end()) return known->second;
    const int baseline = m_renderer->Baseline(StyleOf(PlacedLine{"H", size, 0, {}}));
    m_baselines.emplace(size, baseline);
    return baseline;
}

std::vector<Rect> MenuWords::ButtonAreas() const {
    // Each video with its label, inside the picture; the buttons' own rules
    // (their rows on even lines) are applied where their areas are written.
    std::vector<Rect> areas;
    for (size_t video = 0; video < m_layout.rects.size(); ++video) {
        const Rect area = ButtonArea(m_layout, video);
        // Clamping the edges rather than the width keeps the far side in place: an area at left
        // -10 and 100 wide becomes left 0 and 90 wide.
        const int left = std::max(0, area.left);
        const int top = std::max(0, area.top);
        const int right = std::min(m_options.size.width, area.left + area.width);
        const int bottom = std::min(m_options.size.height, area.top + area.height);
        areas.push_back(Rect{left, top, right - left, bottom - top});
    }
    return areas;
}

void MenuWords::WriteBackground(const std::string& background, const std::string& pngPath) {
    const Size size = m_options.size;
    RgbPicture picture{size.width, size.height, ReadFirstPictureRgb(background, size.width, size.height)};
    for (const PlacedLine& line : m_layout.lines) {
        PaintInk(m_renderer->Draw(line.text, StyleOf(line)), line.box.left, line.box.top, picture);
    }
    // Filled with 255 so that the alpha bytes are already opaque and just the colours need
    // copying: pixel 5 takes bytes 15 to 17 into 20 to 22, and byte 23 stays 255.
    std::vector<uint8_t> rgba(static_cast<size_t>(size.width) * size.height * 4, 255);
    for (size_t pixel = 0; pixel < static_cast<size_t>(size.width) * size.height; ++pixel) {
        for (int channel = 0; channel < 3; ++channel) rgba[pixel * 4 + channel] = picture.rgb[pixel * 3 + channel];
    }
    WriteRgbaPng(size.width, size.height, rgba, pngPath);
}

void MenuWords::PaintLabelShapes(const Colour& colour, std::vector<uint8_t>& rgba) {
    for (const PlacedLine& line : m_layout.lines) {
        // Lines with a negative number belong to no video, so no button recolours them.
        if (line.video < 0) continue;
        // Drawn as the menu draws it, so that the letters' shapes lie where
        // the menu's do; only the letters' own layers are taken.
        const TextInk ink = m_renderer->Draw(line.text, StyleOf(line));
        for (const InkLayer& letters : ink.layers) {
            if (letters.letters) PaintHardEdged(letters, line.box, colour, rgba);
        }
    }
}

void MenuWords::PaintHardEdged(const InkLayer& letters, const Rect& box, const Colour& colour,
                               std::vector<uint8_t>& rgba) const {
    const Size size = m_options.size;
    for (int row = 0; row < letters.height; ++row) {
        const int y = box.top + letters.top + row;
        if (y < 0 || y >= size.height) continue;
        for (int column = 0; column < letters.width; ++column) {
            const int x = box.left + letters.left + column;
            if (x < 0 || x >= size.width) continue;
            // Coverage of 127 leaves the pixel as the caller had it, 128 paints it whole. The
            // layer's opacity plays no part.
            if (letters.coverage[static_cast<size_t>(row) * letters.width + column] < kHardEdge) continue;
            uint8_t* pixel = &rgba[(static_cast<size_t>(y) * size.width + x) * 4];
            pixel[0] = static_cast<uint8_t>(colour.red);
            pixel[1] = static_cast<uint8_t>(colour.green);
            pixel[2] = static_cast<uint8_t>(colour.blue);
            pixel[3] = 255;
        }
    }
}

}  // namespace tamomakemenu
