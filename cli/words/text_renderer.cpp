#include "cli/words/text_renderer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#ifdef TAMO_HAVE_LIBASS
extern "C" {
#include <ass/ass.h>
}
#endif

namespace tamomakemenu {

#ifndef TAMO_HAVE_LIBASS
// A build without libass: the words cannot be drawn, which the constructor
// says.
void TextRenderer::LibraryCloser::operator()(ass_library*) const {}
void TextRenderer::RendererCloser::operator()(ass_renderer*) const {}
TextRenderer::TextRenderer(const FontChoice&, double) {
    throw std::runtime_error("this build of tamomakemenu draws no words: it was built without libass");
}
TextRenderer::~TextRenderer() = default;
TextInk TextRenderer::Draw(const std::string&, const TextStyle&) { return TextInk(); }
int TextRenderer::Baseline(const TextStyle&) { return 0; }
#else

namespace {

constexpr int kCanvasHeight = 1024;
// Where a line starts on the canvas: room for an outline, a shadow and
// letters that reach left of their start.
constexpr int kOrigin = 64;

struct TrackFreer {
    void operator()(ASS_Track* track) const { ass_free_track(track); }
};

// libass's messages are kept quiet, but for the one that tells of a
// character no font has: its code goes into the set `missing` points to.
void NoteMissing(int, const char* format, va_list arguments, void* missing) {
    constexpr const char* kMissing = "fontselect: failed to find any fallback with glyph 0x%X";
    if (std::strncmp(format, kMissing, std::strlen(kMissing)) != 0) return;
    char text[256];
    std::vsnprintf(text, sizeof text, format, arguments);
    unsigned code = 0;
    if (std::sscanf(text, "fontselect: failed to find any fallback with glyph 0x%X", &code) == 1) static_cast<std::set<unsigned>*>(missing)->insert(code);
}

}  // namespace

void TextRenderer::LibraryCloser::operator()(ass_library* library) const { ass_library_done(library); }
void TextRenderer::RendererCloser::operator()(ass_renderer* renderer) const { ass_renderer_done(renderer); }

TextRenderer::TextRenderer(const FontChoice& font, double pixelAspect) : m_library(ass_library_init()) {
    if (!m_library) throw std::runtime_error("the words cannot be drawn: libass does not start");
    ass_set_message_cb(m_library.get(), NoteMissing, &m_missing);
    if (!font.fileData.empty()) {
        // A font file is given to libass as a font of the menu's own, found
        // by its family before any installed one.
        ass_add_font(m_library.get(), "words-font", const_cast<char*>(font.fileData.data()),
                     static_cast<int>(font.fileData.size()));
    }
    m_renderer.reset(ass_renderer_init(m_library.get()));
    if (!m_renderer) throw std::runtime_error("the words cannot be drawn: libass does not start");
    ass_set_frame_size(m_renderer.get(), kCanvasWidth, kCanvasHeight);
    ass_set_storage_size(m_renderer.get(), kCanvasWidth, kCanvasHeight);
    // libass widens the letters by the ratio it is given; a screen widens
    // each pixel by its shape, so the letters are narrowed by as much first.
    ass_set_pixel_aspect(m_renderer.get(), 1.0 / pixelAspect);
    ass_set_fonts(m_renderer.get(), nullptr, font.family.c_str(), ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
}

TextRenderer::~TextRenderer() = default;

TextInk TextRenderer::Draw(const std::string& text, const TextStyle& style) {
    const std::string script = AssScript(EscapedForAss(text), style, kOrigin, kOrigin, kCanvasWidth, kCanvasHeight);
    std::unique_ptr<ASS_Track, TrackFreer> track(
        ass_read_memory(m_library.get(), const_cast<char*>(script.data()), script.size(), nullptr));
    if (!track) throw std::runtime_error("the words cannot be drawn: libass does not read them");
    // Bidirectional text and shaping over the whole line, as a user reads it.
    ass_track_set_feature(track.get(), ASS_FEATURE_WHOLE_TEXT_LAYOUT, 1);
    int changed = 0;
    ASS_Image* first = ass_render_frame(m_renderer.get(), track.get(), 0, &changed);

    // The box of the pixels the images cover at all: libass pads its
    // bitmaps.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (ASS_Image* image = first; image != nullptr; image = image->next) {
        for (int row = 0; row < image->h; ++row) {
            const unsigned char* line = image->bitmap + static_cast<ptrdiff_t>(row) * image->stride;
            for (int column = 0; column < image->w; ++column) {
                if (line[column] == 0) continue;
                left = std::min(left, image->dst_x + column);
                right = std::max(right, image->dst_x + column + 1);
                top = std::min(top, image->dst_y + row);
                bottom = std::max(bottom, image->dst_y + row + 1);
            }
        }
    }
    TextInk ink;
    if (left == INT_MAX) return ink;
    ink.width = right - left;
    ink.height = bottom - top;
    ink.top = top - kOrigin;
    for (ASS_Image* image = first; image != nullptr; image = image->next) {
        if (image->w <= 0 || image->h <= 0) continue;
        InkLayer layer;
        layer.left = image->dst_x - left;
        layer.top = image->dst_y - top;
        layer.width = image->w;
        layer.height = image->h;
        layer.coverage.resize(static_cast<size_t>(image->w) * image->h);
        for (int row = 0; row < image->h; ++row) {
            std::copy_n(image->bitmap + static_cast<ptrdiff_t>(row) * image->stride, image->w,
                        layer.coverage.begin() + static_cast<ptrdiff_t>(row) * image->w);
        }
        layer.colour = Colour{static_cast<int>(image->color >> 24 & 0xFF), static_cast<int>(image->color >> 16 & 0xFF),
                              static_cast<int>(image->color >> 8 & 0xFF)};
        layer.opacity = 255 - static_cast<int>(image->color & 0xFF);
        layer.letters = image->type == ASS_Image::IMAGE_TYPE_CHARACTER;
        ink.layers.push_back(std::move(layer));
    }
    return ink;
}

int TextRenderer::Baseline(const TextStyle& style) {
    const TextInk ink = Draw("H", style);
    int foot = 0;
    for (const InkLayer& layer : ink.layers) {
        if (!layer.letters) continue;
        for (int row = 0; row < layer.height; ++row) {
            const auto begin = layer.coverage.begin() + static_cast<ptrdiff_t>(row) * layer.width;
            if (std::any_of(begin, begin + layer.width, [](uint8_t covered) { return covered >= 128; })) {
                foot = std::max(foot, ink.top + layer.top + row + 1);
            }
        }
    }
    return foot;
}

#endif

}  // namespace tamomakemenu
