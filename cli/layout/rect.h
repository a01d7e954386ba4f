// A video's rectangle in pixels of the output picture, and the picture size.
#pragma once

namespace tamomakemenu {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Rect& other) const {
        return left == other.left && top == other.top && width == other.width && height == other.height;
    }
};

struct Size {
    int width = 0;
    int height = 0;
};

// Whether the rectangle has an area and lies wholly inside the picture.
inline bool FitsInside(const Rect& rect, const Size& picture) {
    return rect.width > 0 && rect.height > 0 && rect.left >= 0 && rect.top >= 0 &&
           rect.width <= picture.width - rect.left && rect.height <= picture.height - rect.top;
}

}  // namespace tamomakemenu
