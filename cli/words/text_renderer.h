// Draws lines of words with libass: shaped with HarfBuzz, right-to-left text
// ordered with FriBidi, a character the font lacks taken from another font.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "cli/words/ass_text.h"
#include "cli/words/font_choice.h"
#include "cli/words/text_ink.h"

struct ass_library;
struct ass_renderer;

namespace tamomakemenu {

class TextRenderer {
public:
    // `pixelAspect` is the shape of one pixel of the menu (width over
    // height), so that the letters look right where it is shown. Throws
    // std::runtime_error when libass cannot be set up.
    TextRenderer(const FontChoice& font, double pixelAspect);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // One line of `text`, as typed, in `style`.
    TextInk Draw(const std::string& text, const TextStyle& style);
    // How far the baseline of a line in `style` lies below its top: the
    // foot of the letters of an "H".
    int Baseline(const TextStyle& style);
    // The characters no font had for what was drawn so far: they show as
    // empty boxes.
    const std::set<unsigned>& MissingCharacters() const { return m_missing; }
    // The widest line Draw measures; a wider one is cut at this width.
    static constexpr int kCanvasWidth = 8192;

private:
    struct LibraryCloser {
        void operator()(ass_library* library) const;
    };
    struct RendererCloser {
        void operator()(ass_renderer* renderer) const;
    };
    std::unique_ptr<ass_library, LibraryCloser> m_library;
    std::unique_ptr<ass_renderer, RendererCloser> m_renderer;
    std::set<unsigned> m_missing;
};

}  // namespace tamomakemenu
