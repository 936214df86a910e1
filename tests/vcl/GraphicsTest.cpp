// Bitmaps from the module's resources, their colours, and image lists.
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

// This test is a module of its own with the expert's bitmaps compiled in
// under the expert's root.
const HINSTANCE HInstance = ":/tolvane";

namespace {
TEST(Bitmap, LoadsTheModulesOwnBitmapsWithPixelAccess) {
    // The last name repeats the first in lower case, since look-up ignores letter case.
    for (const char* name : {"VINTREL", "ADDUNIT", "vintrel"}) {
        TBitmap bitmap;
        bitmap.LoadFromResourceName(HInstance, name);
        EXPECT_EQ(bitmap.Width(), 16) << name;
        EXPECT_EQ(bitmap.Height(), 16);
        EXPECT_LE(bitmap.Image().colorCount(), 16) << "a 16-colour bitmap";
        EXPECT_EQ(bitmap.Pixel(0, 0), clTeal);
        // Valid coordinates run from 0 to 15. One past the right edge and one above the top both
        // give -1, not an error.
        EXPECT_EQ(bitmap.Pixel(16, 0), -1);
        EXPECT_EQ(bitmap.Pixel(0, -1), -1);
        bool other = false;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) other |= bitmap.Pixel(x, y) != clTeal;
        EXPECT_TRUE(other) << "more than background";
    }
}

TEST(Bitmap, ResourcesOfAnotherRootOrNameAreNotFound) {
    TBitmap bitmap;
    try {
        bitmap.LoadFromResourceName(HInstance, "NOSUCHBITMAP");
        FAIL();
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource NOSUCHBITMAP not found");
    }
    // The root is part of the look-up: a name that exists under HInstance is not found under
    // another root.
    EXPECT_THROW(bitmap.LoadFromResourceName(":/othermodule", "VINTREL"), EResNotFound);
    EXPECT_TRUE(ResourceExists(HInstance, RT_BITMAP, "AddUnit"));
    EXPECT_FALSE(ResourceExists(":/othermodule", RT_BITMAP, "ADDUNIT"));
}

TEST(Bitmap, ColoursAreBlueGreenRed) {
    EXPECT_EQ(RGB(0, 128, 128), clTeal);
    // Red is in the lowest byte, the reverse of Qt's order: red 0x12, green 0x34 and blue 0x56
    // become 0x563412.
    EXPECT_EQ(ColorFromQRgb(qRgb(0x12, 0x34, 0x56)), 0x00563412);
    // qRgb sets the alpha byte to 255, so the comparison is limited to the three colour bytes.
    EXPECT_EQ(ColorToQRgb(0x00563412) & 0xFFFFFF, qRgb(0x12, 0x34, 0x56) & 0xFFFFFF);
}

TEST(ImageList, AddMaskedMakesTheMaskColourTransparent) {
    TBitmap bitmap;
    bitmap.LoadFromResourceName(HInstance, "ADDUNIT");
    TImageList list(nullptr);
    // The result is the index of the added image. The mask is the top left pixel, which is teal
    // here, so the background becomes transparent; the second image masks white and keeps its
    // teal.
    EXPECT_EQ(list.AddMasked(&bitmap, bitmap.Pixel(0, 0)), 0);
    EXPECT_EQ(list.AddMasked(&bitmap, clWhite), 1);
    EXPECT_EQ(list.Count(), 2);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool teal = bitmap.Pixel(x, y) == clTeal;
            EXPECT_EQ(qAlpha(list.Image(0).pixel(x, y)), teal ? 0 : 255) << x << "," << y;
            EXPECT_EQ(qAlpha(list.Image(1).pixel(x, y)), bitmap.Pixel(x, y) == clWhite ? 0 : 255);
        }
    // Indices 0 and 1 exist; one past the end gives a null image.
    EXPECT_TRUE(list.Image(2).isNull());
}

TEST(ImageList, AStripBecomesSeveralImages) {
    TBitmap strip;
    // Three images of 16 by 16 side by side: 48 / 16 = 3. AddMasked returns the index of the first
    // one, 0.
    QImage image(48, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    strip.SetImage(image);
    TImageList list(nullptr);
    EXPECT_EQ(list.AddMasked(&strip, clTeal), 0);
    EXPECT_EQ(list.Count(), 3);
}
}  // namespace
