/*
 * Turns free text or a folder's path into a disc label of capitals, digits and single underscores.
 */
#include "cli/disc/volume_label.h"

namespace tamomakemenu {

std::string VolumeLabelOf(const std::string& text) {
    std::string label;
    bool gap = false;
    for (const char character : text) {
        const bool letter = character >= 'a' && character <= 'z';
        const bool kept = (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9');
        if (!letter && !kept) {
            // Only noted here: the underscore is written once another kept character follows, so
            // none ends the label. " my  clip-2!" gives "MY_CLIP_2".
            gap = true;
            continue;
        }
        if (gap && !label.empty()) label += '_';
        gap = false;
        label += letter ? static_cast<char>(character - 'a' + 'A') : character;
    }
    return label;
}

std::string DefaultVolumeLabel(const std::string& folder) {
    // Trailing separators go first, or "/discs/My Film/" would leave an empty name instead of
    // "MY_FILM".
    std::string name = folder;
    while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    const auto separator = name.find_last_of("/\\");
    if (separator != std::string::npos) name.erase(0, separator + 1);
    // The cut may fall just after an underscore, which the loop below then removes.
    std::string label = VolumeLabelOf(name).substr(0, kMostLabelCharacters);
    while (!label.empty() && label.back() == '_') label.pop_back();
    return label.empty() ? "DVD_VIDEO" : label;
}

}  // namespace tamomakemenu
