// rename-unit through the program: the new name keeps the unit's extension.
#include "tests/support/RenameProject.h"
#include "tests/support/TempDir.h"
#include "tests/tolvane/TolvaneRun.h"

#include <gtest/gtest.h>

namespace {

TEST(RenameUnitNames, ADottedNameKeepsTheUnitsExtension) {
    TTempDir Dir;
    Dir.File("P.dpr", "program P;\n\nuses\n  U in 'U.pas';\n\nbegin\n  U.Run;\nend.\n");
    Dir.File("U.pas",
             "unit U;\n\ninterface\n\nprocedure Run;\n\nimplementation\n\nprocedure Run;\nbegin\nend;\n\nend.\n");

    TToolRun Run = RunTolvane({"rename-unit", "U.pas", "Ok.Dotted", "--project", "P.dpr", "--yes"}, Dir.Root());

    EXPECT_EQ(Run.Code, 0);
    EXPECT_EQ(Run.Err, std::vector<std::string>());
    EXPECT_EQ(Run.Out, std::vector<std::string>{Dir / "P.dpr(7,3): Replaced U with Ok.Dotted"});
    EXPECT_FALSE(Dir.Exists("U.pas"));
    EXPECT_EQ(Dir.Read("Ok.Dotted.pas").substr(0, 15), "unit Ok.Dotted;");
    EXPECT_EQ(Dir.Read("P.dpr"),
              "program P;\n\nuses\n  Ok.Dotted in 'Ok.Dotted.pas';\n\nbegin\n  Ok.Dotted.Run;\nend.\n");
    EXPECT_EQ(TProjectOnDisk("P.dpr").Problem(Dir.Root()), "");
}

}  // namespace
