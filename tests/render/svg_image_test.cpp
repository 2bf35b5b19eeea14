// The shipped icons rasterised by librsvg, and how an aspect-keeping image places them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/render/svg_image.h"
#include "platform/render/ui_renderer.h"

using namespace render;

namespace {
// GAME_SOURCE_DIR comes from the build and must be a string, so the icons are found whatever
// directory the tests run from.
const std::string kIcons = std::string(GAME_SOURCE_DIR) + "/assets/icons";

// At gives the pixel's channels in red, green, blue, alpha order, so index 3 is the opacity.
int Alpha(const Image& img, int x, int y) {
    return img.At(x, y)[3];
}
}  // namespace

TEST(SvgImage, EveryShippedIconIsASilhouetteWithClearCorners) {
    int icons = 0;
    // Walking the directory puts a newly added icon under these checks without editing the test.
    for (const auto& entry : std::filesystem::directory_iterator(kIcons)) {
        if (entry.path().extension() != ".svg") continue;
        ++icons;
        const std::string name = entry.path().filename().string();
        Image img;
        std::string why;
        // ASSERT rather than EXPECT: the pixel reads below need a filled image, so the first icon
        // that fails ends the whole test.
        ASSERT_TRUE(RasterizeSvg(entry.path().string(), 128, img, &why)) << name << ": " << why;
        EXPECT_EQ(std::max(img.width, img.height), 128) << name;
        ASSERT_EQ(img.rgba.size(), static_cast<size_t>(img.width * img.height * 4));
        const int w = img.width - 1, h = img.height - 1;
        for (auto [x, y] : {std::pair{0, 0}, std::pair{w, 0}, std::pair{0, h}, std::pair{w, h}})
            EXPECT_EQ(Alpha(img, x, y), 0) << name << " corner " << x << "," << y;
        // Across the middle third: a light body inside a dark outline.
        int light = 0, dark = 0;
        // With a height of 56 this covers rows 18 to 37, both included.
        for (int y = img.height / 3; y <= img.height * 2 / 3; ++y) {
            int rowLight = 0, rowDark = 0;
            for (int x = 0; x <= w; ++x) {
                auto p = img.At(x, y);
                // Blended edge pixels are neither body nor outline, so only nearly opaque ones
                // count.
                if (p[3] < 250) continue;
                if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++rowLight;
                if (p[0] < 60 && p[1] < 60 && p[2] < 60) ++rowDark;
            }
            // The two maxima are kept apart, so the lightest and the darkest row may be different
            // rows.
            light = std::max(light, rowLight);
            dark = std::max(dark, rowDark);
        }
        // For an icon 128 wide, some row needs at least 17 light pixels.
        EXPECT_GT(light, img.width / 8) << name;
        EXPECT_GE(dark, 2) << name;
    }
    // Without a minimum count, an empty or wrong directory would skip the loop and pass.
    EXPECT_GE(icons, 14);
}

TEST(SvgImage, KeepsTheAspectOfTheDrawing) {
    Image img;
    std::string why;
    // The assault rifle is drawn 160 by 56.
    ASSERT_TRUE(RasterizeSvg(kIcons + "/assault_rifle.svg", 256, img, &why)) << why;
    EXPECT_EQ(img.width, 256);
    // 256 * 56 / 160 is 89.6, which integer division cuts to 89; the tolerance of 1 also accepts a
    // height rounded up to 90.
    EXPECT_NEAR(img.height, 256 * 56 / 160, 1);
    // A tall one keeps its height as the long side.
    ASSERT_TRUE(RasterizeSvg(kIcons + "/armour.svg", 100, img, &why)) << why;
    EXPECT_EQ(img.height, 100);
    EXPECT_LT(img.width, 100);
}

TEST(SvgImage, AMissingOrBrokenFileFailsWithAReason) {
    const std::string broken =
        (std::filesystem::temp_directory_path() / "svg_image_test_broken.svg").string();
    // The temporary stream closes at the end of the statement, so the unfinished markup is on disk
    // before it is read.
    std::ofstream(broken) << "<svg xmlns='http://www.w3.org/2000/svg'><rect";
    Image img;
    for (const std::string& path : {kIcons + "/no_such_icon.svg", broken}) {
        std::string why;
        EXPECT_FALSE(RasterizeSvg(path, 64, img, &why)) << path;
        EXPECT_NE(why.find(path), std::string::npos) << why;
    }
    std::string why;
    // A size of zero must fail even for a shipped icon, again with a reason.
    EXPECT_FALSE(RasterizeSvg(kIcons + "/knife.svg", 0, img, &why));
    EXPECT_FALSE(why.empty());
    std::filesystem::remove(broken);
}

TEST(FitAspect, CentresTheLargestRectOfTheAspect) {
    struct Case {
        engine::Rect in;
        float aspect;
        engine::Rect out;
    };
    // First case: width 100 at aspect 2 gives height 50, and (100 - 50) / 2 puts y at 25. Second:
    // height 40 gives width 40, and x is 10 + (100 - 40) / 2 = 40.
    const Case cases[] = {
        {{0, 0, 100, 100}, 2.0f, {0, 25, 100, 50}},  // wide icon in a square: bands above and below
        {{10, 20, 100, 40}, 1.0f, {40, 20, 40, 40}},  // square icon in a wide slot
        {{0, 0, 80, 40}, 2.0f, {0, 0, 80, 40}},       // the same aspect fills it
        {{5, 5, 30, 60}, 0.0f, {5, 5, 30, 60}},       // no aspect: untouched
    };
    for (const Case& c : cases) {
        const engine::Rect r = FitAspect(c.in, c.aspect);
        EXPECT_FLOAT_EQ(r.x, c.out.x);
        EXPECT_FLOAT_EQ(r.y, c.out.y);
        EXPECT_FLOAT_EQ(r.width, c.out.width);
        EXPECT_FLOAT_EQ(r.height, c.out.height);
    }
}
