#include "cli/dvd/button_pictures.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "cli/dvd/buttons.h"
#include "cli/exit_status.h"
#include "cli/media/media_writer.h"

namespace tamomakemenu {

namespace {

// How thick an outline is, inside the button's rectangle.
constexpr int kOutline = 4;

std::vector<uint8_t> Outlines(const Size& picture, const std::vector<Rect>& rects, const Colour& colour) {
    std::vector<uint8_t> rgba(static_cast<size_t>(picture.width) * picture.height * 4, 0);
    const auto paint = [&](int x, int y) {
        uint8_t* pixel = &rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
        pixel[0] = static_cast<uint8_t>(colour.red);
        pixel[1] = static_cast<uint8_t>(colour.green);
        pixel[2] = static_cast<uint8_t>(colour.blue);
        pixel[3] = 255;
    };
    for (const Rect& rect : rects) {
        const int thickness = std::min({kOutline, rect.width / 2, rect.height / 2});
        for (int y = rect.top; y < rect.top + rect.height; ++y) {
            for (int x = rect.left; x < rect.left + rect.width; ++x) {
                const bool edge = x < rect.left + thickness || x >= rect.left + rect.width - thickness ||
                                  y < rect.top + thickness || y >= rect.top + rect.height - thickness;
                if (edge) paint(x, y);
            }
        }
    }
    return rgba;
}

}  // namespace

int WriteButtons(const Options& options, const std::vector<Rect>& rects, std::ostream& report) {
    const ButtonPictures pictures = PicturesBeside(options.buttons);
    try {
        WriteRgbaPng(options.size.width, options.size.height, Outlines(options.size, rects, options.highlight),
                     pictures.highlight);
        WriteRgbaPng(options.size.width, options.size.height, Outlines(options.size, rects, options.select),
                     pictures.select);
        std::ofstream xml(options.buttons, std::ios::binary | std::ios::trunc);
        xml << SpumuxXml(rects, pictures, options.size);
        xml.close();
        if (!xml) throw std::runtime_error("the file cannot be written");
    } catch (const std::exception& error) {
        report << "tamomakemenu: buttons '" << options.buttons << "': " << error.what() << std::endl;
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace tamomakemenu
