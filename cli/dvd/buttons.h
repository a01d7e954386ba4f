// Buttons for a DVD menu, one per video, as spumux takes them: the XML with
// each button's rectangle and its neighbours up, down, left and right.
#pragma once

#include <string>
#include <vector>

#include "cli/layout/rect.h"

namespace tamomakemenu {

struct ButtonLinks {
    // Indexes of the neighbouring buttons; a button's own index where no
    // button lies that way (the highlight stays).
    size_t up = 0;
    size_t down = 0;
    size_t left = 0;
    size_t right = 0;
};

// For each rectangle, the nearest other one in each direction: its centre
// beyond this one's that way, the distance across counting twice.
std::vector<ButtonLinks> ButtonNeighbours(const std::vector<Rect>& rects);

struct ButtonPictures {
    std::string highlight;  // file names as the XML refers to them
    std::string select;
};

// A button's first and last column and row, as spumux reads them.
struct ButtonArea {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The area of the button on a video's rectangle: its columns are the
// rectangle's, its first and last rows the even ones on or just outside the
// rectangle's (spumux warns of buttons on odd rows, as a subpicture's rows
// alternate between the two fields), kept inside the picture.
ButtonArea ButtonAreaOf(const Rect& rect, const Size& picture);

// The spumux XML for a picture of the given size (its height tells PAL from
// NTSC): buttons "1", "2", ... in video order, each on its area of `rects`.
// Their neighbours are found among `places` (the videos' own, in the same
// order), or among `rects` when there are none, so that what a button
// holds beside its video does not change the rows and columns it lies in.
std::string SpumuxXml(const std::vector<Rect>& rects, const ButtonPictures& pictures, const Size& picture,
                      const std::vector<Rect>& places = {});

// `text` as an XML attribute's value or text.
std::string EscapedForXml(const std::string& text);

// The pictures' names beside the XML: menu.xml gives menu-highlight.png and
// menu-select.png.
ButtonPictures PicturesBeside(const std::string& xmlPath);

}  // namespace tamomakemenu
