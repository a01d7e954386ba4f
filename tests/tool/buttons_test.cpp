// The buttons' neighbours follow the layout, and the spumux XML holds every
// button in video order with names that survive XML.
#include <gtest/gtest.h>

#include "cli/dvd/buttons.h"

namespace {

using namespace tamomakemenu;

TEST(ToolButtons, NeighboursFollowTheLayout) {
    // 0 1
    // 2 3      4 lies alone below, between 2 and 3.
    //   4
    const std::vector<Rect> rects = {{0, 0, 100, 80},  {200, 0, 100, 80}, {0, 100, 100, 80},
                                     {200, 100, 100, 80}, {120, 200, 100, 80}};
    // Links are indexes into rects, counted from 0. Where nothing lies in a direction, the button
    // links to itself, so that the highlight stays put.
    const std::vector<ButtonLinks> links = ButtonNeighbours(rects);
    struct Expected {
        size_t up, down, left, right;
    };
    // Button 4's middle is at x = 170, 80 from button 3's middle (250) and 120 from button 2's
    // (50), so up from it goes to 3. Down from both 2 and 3 reaches 4, though it is straight below
    // neither.
    const Expected expected[] = {{0, 2, 0, 1}, {1, 3, 0, 1}, {0, 4, 2, 3}, {1, 4, 2, 3}, {3, 4, 2, 3}};
    for (size_t index = 0; index < rects.size(); ++index) {
        SCOPED_TRACE("button " + std::to_string(index));
        EXPECT_EQ(links[index].up, expected[index].up);
        EXPECT_EQ(links[index].down, expected[index].down);
        EXPECT_EQ(links[index].left, expected[index].left);
        EXPECT_EQ(links[index].right, expected[index].right);
    }
}

// The attributes of one button element of the XML, as name=value pairs.
std::string ButtonLinksInXml(const std::string& xml, const std::string& name) {
    const auto start = xml.find("<button name=\"" + name + "\"");
    // The failure texts are returned in place of the links, so the comparison in the test fails
    // and prints what was found.
    if (start == std::string::npos) return "no button " + name;
    const std::string element = xml.substr(start, xml.find("/>", start) - start);
    std::string links;
    for (const char* direction : {"up", "down", "left", "right"}) {
        // The leading space and the equals sign make the whole attribute name match, not the end
        // of a longer one.
        const std::string key = std::string(" ") + direction + "=\"";
        const auto at = element.find(key);
        if (at == std::string::npos) return element;
        const auto value = at + key.size();
        links += std::string(links.empty() ? "" : " ") + direction + "=" +
                 element.substr(value, element.find('"', value) - value);
    }
    return links;
}

TEST(ToolButtons, SpumuxXmlNamesButtonsInOrderAndEscapesFileNames) {
    const ButtonPictures pictures = PicturesBeside("dir.v1/a&b\"c.xml");
    EXPECT_EQ(pictures.highlight, "dir.v1/a&b\"c-highlight.png");
    EXPECT_EQ(PicturesBeside("dir.v1/buttons").select, "dir.v1/buttons-select.png");
    // 1 2
    // 3 4
    const std::string xml = SpumuxXml({{10, 20, 100, 80}, {200, 20, 100, 80}, {10, 120, 100, 80}, {200, 120, 100, 80}},
                                      pictures, {720, 480});
    EXPECT_NE(xml.find("<subpictures format=\"NTSC\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("highlight=\"dir.v1/a&amp;b&quot;c-highlight.png\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("select=\"dir.v1/a&amp;b&quot;c-select.png\""), std::string::npos) << xml;
    EXPECT_EQ(ButtonLinksInXml(xml, "1"), "up=1 down=3 left=1 right=2");
    EXPECT_EQ(ButtonLinksInXml(xml, "2"), "up=2 down=4 left=1 right=2");
    EXPECT_EQ(ButtonLinksInXml(xml, "3"), "up=1 down=3 left=3 right=4");
    EXPECT_EQ(ButtonLinksInXml(xml, "4"), "up=2 down=4 left=3 right=4");
    // In video order, each at its own place.
    // x1 and y1 are the last column and row of the button.
    // Its last row is the even one below the rectangle's last (99).
    const auto first = xml.find("<button name=\"1\" x0=\"10\" y0=\"20\" x1=\"109\" y1=\"100\"");
    const auto second = xml.find("<button name=\"2\" x0=\"200\" y0=\"20\"");
    const auto third = xml.find("<button name=\"3\" x0=\"10\" y0=\"120\"");
    const auto fourth = xml.find("<button name=\"4\" x0=\"200\" y0=\"120\"");
    ASSERT_NE(fourth, std::string::npos) << xml;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_LT(third, fourth);
}

// spumux takes buttons whose first and last rows are even; each still holds
// every pixel of its video, and no row outside the picture.
TEST(ToolButtons, AreasHaveEvenRowsAndHoldTheirRectangles) {
    struct Case {
        Rect rect;
        ButtonArea area;
    };
    const Case cases[] = {
        {{74, 60, 272, 216}, {74, 60, 345, 276}},    // a grid cell's video: the last row 275 grows
        {{8, 61, 100, 40}, {8, 60, 107, 100}},       // an odd first row grows up
        {{0, 0, 720, 576}, {0, 0, 719, 574}},        // the whole picture: the last even row is 574
        {{400, 500, 100, 76}, {400, 500, 499, 574}}, // down to the bottom
        {{10, 3, 20, 2}, {10, 2, 29, 4}},            // two rows, both odd then even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + " " +
                     std::to_string(c.rect.width) + "x" + std::to_string(c.rect.height));
        const ButtonArea area = ButtonAreaOf(c.rect, {720, 576});
        EXPECT_EQ(area.x0, c.area.x0);
        EXPECT_EQ(area.y0, c.area.y0);
        EXPECT_EQ(area.x1, c.area.x1);
        EXPECT_EQ(area.y1, c.area.y1);
    }
}

}  // namespace
