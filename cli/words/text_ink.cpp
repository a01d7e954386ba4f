/*
 * Blends the layers over the picture in the order they are stored, so that the letters, coming
 * last, cover their own outline and shadow.
 */
#include "cli/words/text_ink.h"

namespace tamomakemenu {

void PaintInk(const TextInk& ink, int left, int top, RgbPicture& picture) {
    for (const InkLayer& layer : ink.layers) {
        const uint8_t channel[3] = {static_cast<uint8_t>(layer.colour.red), static_cast<uint8_t>(layer.colour.green),
                                    static_cast<uint8_t>(layer.colour.blue)};
        for (int row = 0; row < layer.height; ++row) {
            const int y = top + layer.top + row;
            if (y < 0 || y >= picture.height) continue;
            for (int column = 0; column < layer.width; ++column) {
                const int x = left + layer.left + column;
                if (x < 0 || x >= picture.width) continue;
                // Coverage times opacity, so full ink is 255 * 255 = 65025.
                const int alpha = layer.coverage[static_cast<size_t>(row) * layer.width + column] * layer.opacity;
                if (alpha == 0) continue;
                uint8_t* pixel = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
                for (int index = 0; index < 3; ++index) {
                    // Half the divisor is added to round to the nearest value. White over black at
                    // coverage 128 and opacity 255 has alpha 32640 and gives 128.
                    pixel[index] = static_cast<uint8_t>(
                        (channel[index] * alpha + pixel[index] * (255 * 255 - alpha) + 255 * 255 / 2) / (255 * 255));
                }
            }
        }
    }
}

}  // namespace tamomakemenu
