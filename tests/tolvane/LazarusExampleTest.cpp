// The Lazarus example as a user would work on it: compiled with the unit
// folders its .lpi names, renamed and extended through tolvane, compiled again;
// and a package's unit renamed with the package as the project.
#include "tests/support/PrivateRegistry.h"
#include "tests/support/TempDir.h"
#include "tests/tolvane/TolvaneRun.h"

#include "host/model/HostIDE.h"
#include "host/model/Project.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Compiles the program with -Fu for each of the unit folders the host reads
// from its project file; answers what the program printed, or why it failed.
std::string CompileAndRun(const std::string& Lpi) {
    THostIDE IDE;
    if (!IDE.OpenProject(Lpi, true) || !IDE.ActiveProject()) return "cannot open " + Lpi;
    InterfacePtr<TProject> Project = IDE.ActiveProject();
    QStringList Args{"-Mobjfpc", "-vw0"};
    const std::string UnitDir = Project->GetOptionValue("UnitDir");
    for (size_t From = 0; From < UnitDir.size();) {
        size_t To = std::min(UnitDir.find(';', From), UnitDir.size());
        Args << QString::fromStdString("-Fu" + UnitDir.substr(From, To - From));
        From = To + 1;
    }
    const std::string Out = ExtractFileDir(Lpi) + "/out";
    QDir().mkpath(QString::fromStdString(Out));
    Args << QString::fromStdString("-FU" + Out) << QString::fromStdString("-FE" + Out)
         << QString::fromStdString(Project->GetFileName());
    QProcess Fpc;
    Fpc.setProcessChannelMode(QProcess::MergedChannels);
    Fpc.start("fpc", Args);
    if (!Fpc.waitForFinished(60000) || Fpc.exitCode() != 0) return "fpc failed: " + Fpc.readAll().toStdString();
    QProcess Program;
    Program.start(QString::fromStdString(Out + "/" + ChangeFileExt(ExtractFileName(Project->GetFileName()), "")));
    Program.waitForFinished(10000);
    return Program.readAllStandardOutput().trimmed().toStdString();
}

TEST(LazarusExample, RenamedAndExtendedItStillCompiles) {
    if (QStandardPaths::findExecutable("fpc").isEmpty()) GTEST_SKIP() << "no fpc";
    TPrivateRegistry Registry;
    TTempDir Disk;
    CopyFolder(std::string(TOLVANE_EXAMPLES) + "/Lazarus", Disk.Root());
    ASSERT_EQ(CompileAndRun(Disk / "Tally.lpi"), "3");

    TToolRun Rename =
        RunTolvane({"rename-unit", "src/counting.pas", "WordCount", "--project", "Tally.lpi", "--yes"}, Disk.Root());
    EXPECT_EQ(Rename.Code, 0);
    EXPECT_EQ(Rename.Out, std::vector<std::string>{Disk / "Tally.lpr(6,3): Replaced counting with WordCount"});
    TToolRun Add = RunTolvane({"add-unit", "Tally.lpr", "splitting"}, Disk.Root());
    EXPECT_EQ(Add.Code, 0);
    EXPECT_EQ(Add.Out, std::vector<std::string>{Disk / "Tally.lpr(7,3): Added splitting to the uses clause"});

    EXPECT_FALSE(Disk.Exists("src/counting.pas"));
    EXPECT_NE(Disk.Read("Tally.lpi").find("<Filename Value=\"src/WordCount.pas\"/>"), std::string::npos);
    EXPECT_NE(Disk.Read("Tally.lpr").find("uses\n  WordCount,\n  splitting;\n"), std::string::npos);
    EXPECT_EQ(CompileAndRun(Disk / "Tally.lpi"), "3");
    // The renamed unit is found where the project says.
    TToolRun Found = RunTolvane({"find-unit", "--project", "Tally.lpi", "WordCount"}, Disk.Root());
    EXPECT_EQ(Found.Out, std::vector<std::string>{Disk / "src/WordCount.pas"});
}

// A package as the project: the unit renamed, the package's file list and the
// units that use it corrected, the rest of the .lpk byte for byte as it was.
TEST(LazarusExample, RenamingAPackagesUnitCorrectsItsFileList) {
    TPrivateRegistry Registry;
    TTempDir Disk;
    const std::string Lpk =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CONFIG>\r\n  <Package Version=\"5\">\r\n"
        "    <Name Value=\"MyPk\"/>\r\n    <Files Count=\"2\">\r\n      <Item1>\r\n"
        "        <Filename Value=\"alpha.pas\"/>\r\n        <UnitName Value=\"Alpha\"/>\r\n"
        "      </Item1>\r\n      <Item2>\r\n        <Filename Value=\"beta.pas\"/>\r\n"
        "        <UnitName Value=\"Beta\"/>\r\n      </Item2>\r\n    </Files>\r\n  </Package>\r\n"
        "</CONFIG>\r\n";
    Disk.File("mypk.lpk", Lpk);
    Disk.File("alpha.pas", "unit Alpha;\ninterface\nimplementation\nend.\n");
    Disk.File("beta.pas", "unit Beta;\ninterface\nuses Alpha;\nimplementation\nend.\n");
    TToolRun Rename = RunTolvane({"rename-unit", "alpha.pas", "First", "--project", "mypk.lpk", "--yes"}, Disk.Root());
    EXPECT_EQ(Rename.Code, 0);
    EXPECT_EQ(Disk.Read("mypk.lpk"), StringReplace(StringReplace(Lpk, "\"alpha.pas\"", "\"First.pas\"", rfNone),
                                                   "\"Alpha\"", "\"First\"", rfNone));
    EXPECT_EQ(Disk.Read("beta.pas"), "unit Beta;\ninterface\nuses First;\nimplementation\nend.\n");
    EXPECT_FALSE(Disk.Exists("alpha.pas"));
}

}  // namespace
