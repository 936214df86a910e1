// Path shortening for display, measured here in characters.
#include "platform/vcl/FileCtrl.h"

#include <gtest/gtest.h>

namespace {

// Passed to MinimizeName as its measure, so a width in these tests is a plain character count.
int Characters(const std::string& Text) { return int(Text.size()); }

// From 39 to 15, each width is one less than the length of the answer before it, forcing the next
// step: the 36 characters given for 39 no longer fit 35.
TEST(MinimizeName, DirectoriesGiveWayFromTheFront) {
    const std::string Path = "/usr/library/tolvane/source/SysUtils.pas";  // 40 characters
    struct TCase {
        int Width;
        const char* Expected;
    } Cases[] = {
        {40, "/usr/library/tolvane/source/SysUtils.pas"},
        {39, "/usr/.../tolvane/source/SysUtils.pas"},
        {35, "/usr/.../source/SysUtils.pas"},
        {27, "/usr/.../SysUtils.pas"},
        {20, ".../SysUtils.pas"},
        {15, "SysUtils.pas"},
        {3, "SysUtils.pas"},  // the file name is never cut
    };
    for (const TCase& Case : Cases) EXPECT_EQ(MinimizeName(Path, Characters, Case.Width), Case.Expected) << Case.Width;
}

TEST(MinimizeName, ShortPathsAndRelativeOnes) {
    // An exact fit is accepted: the answer has 12 characters.
    EXPECT_EQ(MinimizeName("/usr/Unit.pas", Characters, 12), ".../Unit.pas");
    EXPECT_EQ(MinimizeName("/usr/Unit.pas", Characters, 10), "Unit.pas");
    EXPECT_EQ(MinimizeName("/Unit.pas", Characters, 5), "Unit.pas");
    EXPECT_EQ(MinimizeName("Unit.pas", Characters, 5), "Unit.pas");
    // Keeping lib in front of the dots would take 16 characters again, one too many.
    EXPECT_EQ(MinimizeName("lib/src/Unit.pas", Characters, 15), ".../Unit.pas");
}

}  // namespace
