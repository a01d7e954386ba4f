// How a clip's picture lies in a disc's title: the shape it keeps, the
// DVD shape it is given, and the bars around it.
#include <gtest/gtest.h>

#include "cli/disc/title_shape.h"

namespace {

using namespace tamomakemenu;

struct ShapeCase {
    const char* name;
    Size picture;
    std::optional<Ratio> source;
    Ratio displayAspect;
    Rect area;
};

TEST(TitleShape, ClipsNearADvdShapeFillItAndOthersGetBars) {
    const Size pal{720, 576};
    const Size ntsc{720, 480};
    const std::vector<ShapeCase> cases = {
        {"4:3", pal, Ratio{640, 480}, {4, 3}, {0, 0, 720, 576}},
        {"16:9", pal, Ratio{1280, 720}, {16, 9}, {0, 0, 720, 576}},
        {"16:9 NTSC", ntsc, Ratio{1920, 1080}, {16, 9}, {0, 0, 720, 480}},
        // 1.5 % wider than 4:3 still fills it.
        {"nearly 4:3", pal, Ratio{1353, 1000}, {4, 3}, {0, 0, 720, 576}},
        // Square on pixels 16/15 wide: 576 * 15/16 = 540 columns.
        {"square", pal, Ratio{1, 1}, {4, 3}, {90, 0, 540, 576}},
        // 2.39:1 on pixels 64/45 wide: 720 * 64/45 / 2.39 = 428 rows.
        {"scope", pal, Ratio{239, 100}, {16, 9}, {0, 74, 720, 428}},
        // A phone held upright: 576 * 9/16 * 15/16 = 304 columns.
        {"upright phone", pal, Ratio{1080, 1920}, {4, 3}, {208, 0, 304, 576}},
        // Just wider than the parting of the two (about 1.54): 16:9 with
        // bars at the sides, 1.56 * 576 * 45/64 = 632 columns.
        {"1.56:1", pal, Ratio{156, 100}, {16, 9}, {44, 0, 632, 576}},
        {"unknown", pal, std::nullopt, {4, 3}, {0, 0, 720, 576}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TitleShape shape = ShapeTitle(c.picture, c.source);
        EXPECT_TRUE(shape.displayAspect == c.displayAspect) << shape.displayAspect.num << ":" << shape.displayAspect.den;
        EXPECT_EQ(shape.area.left, c.area.left);
        EXPECT_EQ(shape.area.top, c.area.top);
        EXPECT_EQ(shape.area.width, c.area.width);
        EXPECT_EQ(shape.area.height, c.area.height);
    }
}

}  // namespace
