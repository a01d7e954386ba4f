/*
 * Turns the rectangles of a menu's buttons into the XML text that spumux reads. SpumuxXml drives
 * the work: it takes the links between buttons from ButtonNeighbours and the coordinates from
 * ButtonAreaOf, then writes one element per rectangle. The functions work from their arguments
 * alone and share no state. Buttons are zero-based indexes throughout, until Name turns them into
 * the one-based names in the XML.
 */
#include "cli/dvd/buttons.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tamomakemenu {

namespace {

struct Centre {
    long long x, y;
};

// Both coordinates are doubled, so that a centre on a half pixel stays a whole number: left 10 and
// width 5 give 25, standing for 12.5. Only comparisons use them, so the scale does not matter.
Centre CentreOf(const Rect& rect) { return {2LL * rect.left + rect.width, 2LL * rect.top + rect.height}; }

// The nearest rectangle whose centre lies beyond `from` along (dx, dy).
size_t Nearest(const std::vector<Rect>& rects, size_t from, int dx, int dy) {
    const Centre origin = CentreOf(rects[from]);
    // Starting from the button itself makes it the answer when nothing lies that way.
    size_t best = from;
    long long bestScore = std::numeric_limits<long long>::max();
    for (size_t index = 0; index < rects.size(); ++index) {
        const Centre other = CentreOf(rects[index]);
        const long long along = (other.x - origin.x) * dx + (other.y - origin.y) * dy;
        // One of dx and dy is 0, so one of the two terms vanishes and the other is the sideways
        // distance.
        const long long across = std::llabs((other.x - origin.x) * dy) + std::llabs((other.y - origin.y) * dx);
        if (index == from || along <= 0) continue;
        // Going right, a centre 100 along and 30 across scores 160 and loses to one 150 straight
        // ahead, which scores 150.
        const long long score = along + 2 * across;
        // On equal scores the lower index stays.
        if (score < bestScore) {
            bestScore = score;
            best = index;
        }
    }
    return best;
}

std::string Attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + EscapedForXml(value) + "\"";
}

std::string Name(size_t index) { return std::to_string(index + 1); }

}  // namespace

std::string EscapedForXml(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::vector<ButtonLinks> ButtonNeighbours(const std::vector<Rect>& rects) {
    std::vector<ButtonLinks> links;
    for (size_t index = 0; index < rects.size(); ++index) {
        // The order is that of ButtonLinks' fields: up, down, left, right. Rows grow downwards, so
        // up is -1.
        links.push_back(ButtonLinks{Nearest(rects, index, 0, -1), Nearest(rects, index, 0, 1),
                                    Nearest(rects, index, -1, 0), Nearest(rects, index, 1, 0)});
    }
    return links;
}

ButtonArea ButtonAreaOf(const Rect& rect, const Size& picture) {
    const int lastRow = rect.top + rect.height - 1;
    // The last even row of the picture, where a rectangle reaches its bottom.
    const int lastEvenRow = (picture.height - 1) / 2 * 2;
    ButtonArea area;
    area.x0 = rect.left;
    area.x1 = rect.left + rect.width - 1;
    area.y0 = rect.top / 2 * 2;
    // An odd last row moves down by one: top 100 and height 50 end on row 149, so y1 is 150. In a
    // picture 576 high, last row 575 would become 576, and the limit brings it back to 574.
    area.y1 = std::min(lastRow + lastRow % 2, lastEvenRow);
    return area;
}

// spumux reads x1 and y1 as the last column and row inside the button.
std::string SpumuxXml(const std::vector<Rect>& rects, const ButtonPictures& pictures, const Size& picture,
                      const std::vector<Rect>& places) {
    // The links are read by the index of `rects`, so `places` counts only when it has as many
    // entries.
    const std::vector<ButtonLinks> links = ButtonNeighbours(places.size() == rects.size() ? places : rects);
    std::string xml = "<subpictures" + Attribute("format", picture.height == 480 ? "NTSC" : "PAL") + ">\n";
    xml += "  <stream>\n";
    xml += "    <spu start=\"00:00:00.00\" force=\"yes\"" + Attribute("highlight", pictures.highlight) +
           Attribute("select", pictures.select) + ">\n";
    for (size_t index = 0; index < rects.size(); ++index) {
        const ButtonArea area = ButtonAreaOf(rects[index], picture);
        xml += "      <button" + Attribute("name", Name(index)) + Attribute("x0", std::to_string(area.x0)) +
               Attribute("y0", std::to_string(area.y0)) + Attribute("x1", std::to_string(area.x1)) +
               Attribute("y1", std::to_string(area.y1)) + Attribute("up", Name(links[index].up)) +
               Attribute("down", Name(links[index].down)) + Attribute("left", Name(links[index].left)) +
               Attribute("right", Name(links[index].right)) + "/>\n";
    }
    xml += "    </spu>\n  </stream>\n</subpictures>\n";
    return xml;
}

ButtonPictures PicturesBeside(const std::string& xmlPath) {
    const auto dot = xmlPath.rfind('.');
    const auto slash = xmlPath.find_last_of("/\\");
    // A dot in a folder's name is no extension: "out.d/menu" keeps its whole name as the stem.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? xmlPath.substr(0, dot) : xmlPath;
    return ButtonPictures{stem + "-highlight.png", stem + "-select.png"};
}

}  // namespace tamomakemenu
