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
    const std::vector<ButtonLinks> links = ButtonNeighbours(rects);
    struct Expected {
        size_t up, down, left, right;
    };
    const Expected expected[] = {{0, 2, 0, 1}, {1, 3, 0, 1}, {0, 4, 2, 3}, {1, 4, 2, 3}, {3, 4, 2, 3}};
    for (size_t index = 0; index < rects.size(); ++index) {
        SCOPED_TRACE("button " + std::to_string(index));
        EXPECT_EQ(links[index].up, expected[index].up);
        EXPECT_EQ(links[index].down, expected[index].down);
        EXPECT_EQ(links[index].left, expected[index].left);
        EXPECT_EQ(links[index].right, expected[index].right);
    }
}

TEST(ToolButtons, SpumuxXmlNamesButtonsInOrderAndEscapesFileNames) {
    const ButtonPictures pictures = PicturesBeside("dir.v1/a&b\"c.xml");
    EXPECT_EQ(pictures.highlight, "dir.v1/a&b\"c-highlight.png");
    EXPECT_EQ(PicturesBeside("dir.v1/buttons").select, "dir.v1/buttons-select.png");
    const std::string xml = SpumuxXml({{10, 20, 100, 80}, {200, 20, 100, 80}}, pictures, {720, 480});
    EXPECT_NE(xml.find("<subpictures format=\"NTSC\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("highlight=\"dir.v1/a&amp;b&quot;c-highlight.png\""), std::string::npos) << xml;
    const auto first = xml.find("<button name=\"1\" x0=\"10\" y0=\"20\" x1=\"110\" y1=\"100\" up=\"1\" down=\"1\" "
                                "left=\"1\" right=\"2\"/>");
    const auto second = xml.find("<button name=\"2\" x0=\"200\"");
    EXPECT_NE(first, std::string::npos) << xml;
    EXPECT_NE(second, std::string::npos) << xml;
    EXPECT_LT(first, second);
}

}  // namespace
