// The title and labels of a menu: the font chosen, laid out over the
// videos' places, and drawn into the background picture once, before the
// menu is made, so that they cost nothing per frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/layout/placement.h"
#include "cli/options.h"
#include "cli/words/font_choice.h"
#include "cli/words/text_renderer.h"
#include "cli/words/word_layout.h"

namespace tamomakemenu {

class MenuWords {
public:
    // Chooses the font and lays the words out; Error() then tells a usage
    // error. Throws std::runtime_error when libass cannot be set up.
    MenuWords(const Options& options, const Placement& placement, const std::vector<std::optional<Ratio>>& aspects);

    const std::string& Error() const { return m_error; }
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    const WordLayout& Layout() const { return m_layout; }
    // Each button's area: its video and its label.
    std::vector<Rect> ButtonAreas() const;
    // Whether the label of `video` has letters to draw.
    bool HasLetters(size_t video) const;

    // The background picture with the words drawn on it, at the menu's
    // size, written as a PNG file to `pngPath`. Throws std::runtime_error
    // when the background cannot be read or the picture not written.
    void WriteBackground(const std::string& background, const std::string& pngPath);
    // The labels' letters in `colour`, fully opaque and hard-edged (no
    // outline, no shadow, no partly covered pixel), painted into `rgba`, a
    // picture of the menu's size.
    void PaintLabelShapes(const Colour& colour, std::vector<uint8_t>& rgba);

private:
    TextStyle StyleOf(const PlacedLine& line) const;
    void WarnOfMissingCharacters();
    // The baseline of a line of `size`, below its top.
    int Baseline(int size);
    void PaintHardEdged(const InkLayer& letters, const Rect& box, const Colour& colour,
                        std::vector<uint8_t>& rgba) const;

    const Options& m_options;
    FontChoice m_font;
    std::unique_ptr<TextRenderer> m_renderer;
    WordLayout m_layout;
    std::string m_error;
    std::vector<std::string> m_warnings;
    std::map<int, int> m_baselines;  // by size
};

}  // namespace tamomakemenu
