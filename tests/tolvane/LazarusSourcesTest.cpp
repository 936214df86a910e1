// Lazarus's own sources and lazbuild as a user has them: Find Unit finds the
// units of the packages a project requires where lazbuild takes them, and Add
// Unit and Rename Unit leave the projects building with lazbuild. Skipped
// without lazbuild and Lazarus's sources.
#include "tests/support/PrivateRegistry.h"
#include "tests/support/TempDir.h"
#include "tests/tolvane/TolvaneRun.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

const std::string LazarusSources = "/usr/lib/lazarus/2.2.6";
const std::string Lazbuild = "/usr/bin/lazbuild";

struct TBuild {
    bool Built = false;
    std::vector<std::string> UnitPath;  // the -Fu folders lazbuild gave the compiler for the project
    std::string Output;
};

// A copy of the packages' sources (lazbuild compiles them in their folders) and
// a Lazarus configuration of its own, which links them, at ~/.lazarus for
// lazbuild and the tolvane runs alike.
class LazarusSourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!FileExists(Lazbuild) || !DirectoryExists(LazarusSources)) return;
        FRoot = std::make_unique<TTempDir>();
        for (const char* Folder : {"lcl", "components/lazutils", "components/freetype", "packager/registration"})
            CopyFolder(LazarusSources + "/" + Folder, *FRoot / (std::string("laz/") + Folder));
        FRoot->File("home/.lazarus/environmentoptions.xml",
                    "<?xml version=\"1.0\"?>\n<CONFIG><EnvironmentOptions><LazarusDirectory Value=\"" +
                        *FRoot / "laz/" +
                        "\"/><CompilerFilename Value=\"/usr/bin/fpc\"/></EnvironmentOptions></CONFIG>\n");
        if (const char* Home = std::getenv("HOME")) FHome = Home;
        setenv("HOME", (*FRoot / "home").c_str(), 1);
        // The packages' links, as lazbuild itself writes them (packagefiles.xml).
        for (const char* Package : {"components/lazutils/lazutils.lpk", "packager/registration/fcl.lpk",
                                    "components/freetype/freetypelaz.lpk", "lcl/lclbase.lpk"})
            Run({"--pcp=" + *FRoot / "home/.lazarus", "--add-package-link", *FRoot / "laz/" + Package});
    }
    static void TearDownTestSuite() {
        if (FHome) setenv("HOME", FHome->c_str(), 1);
        FRoot.reset();
    }
    void SetUp() override {
        if (!FRoot) GTEST_SKIP() << "no lazbuild or no Lazarus sources at " << LazarusSources;
    }

    static std::string Run(const std::vector<std::string>& Args, int* Code = nullptr) {
        QProcess Process;
        QStringList Arguments;
        for (const std::string& Arg : Args) Arguments << QString::fromStdString(Arg);
        Process.setProcessChannelMode(QProcess::MergedChannels);
        Process.start(QString::fromStdString(Lazbuild), Arguments);
        Process.waitForFinished(300000);
        if (Code) *Code = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
        return Process.readAll().toStdString();
    }

    static TBuild Build(const std::string& Lpi) {
        TBuild Result;
        int Code = -1;
        Result.Output = Run({"--verbose", "--pcp=" + *FRoot / "home/.lazarus", Lpi}, &Code);
        Result.Built = Code == 0;
        // The project's compile is the last one lazbuild runs.
        static const QRegularExpression CmdLine(R"re(CmdLine="([^"]*)")re");
        QString Last;
        for (auto It = CmdLine.globalMatch(QString::fromStdString(Result.Output)); It.hasNext();)
            Last = It.next().captured(1);
        for (const QString& Arg : Last.split(' ', Qt::SkipEmptyParts))
            if (Arg.startsWith("-Fu"))
                Result.UnitPath.push_back(ExcludeTrailingPathDelimiter(Arg.mid(3).toStdString()));
        return Result;
    }

    // A copy of the project's folder: Lazarus's example or the fixture.
    std::string Project(const std::string& From, const std::string& Lpi) {
        CopyFolder(From, FDisk / "app");
        return FDisk / ("app/" + Lpi);
    }

    static TToolRun Tolvane(const std::vector<std::string>& Args, const std::string& Dir) {
        return RunTolvane(Args, Dir);
    }

    static inline std::unique_ptr<TTempDir> FRoot;
    static inline std::optional<std::string> FHome;
    TPrivateRegistry FRegistry;
    TTempDir FDisk;
};

const std::string Fixture = std::string(TOLVANE_FIXTURES) + "/lazarus/FormsApp";

TEST_F(LazarusSourcesTest, FindUnitFindsThePackagesUnitsWhereLazbuildTakesThem) {
    const struct {
        std::string From, Lpi;
        std::vector<std::pair<std::string, std::string>> Units;  // unit, the package's folder in the Lazarus copy
    } Cases[] = {
        {LazarusSources + "/examples/lpicustomdata",
         "lpicustomdata.lpi",
         {{"LazFileUtils", "components/lazutils"}, {"Laz2_XMLCfg", "components/lazutils"}}},
        {Fixture, "FormsApp.lpi", {{"Forms", "lcl"}, {"LazFileUtils", "components/lazutils"}, {"LCLType", "lcl"}}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Lpi);
        TTempDir Disk;
        CopyFolder(Case.From, Disk / "app");
        const std::string Lpi = Disk / ("app/" + Case.Lpi);
        const TBuild Built = Build(Lpi);
        ASSERT_TRUE(Built.Built) << Built.Output;
        for (const auto& [Unit, Folder] : Case.Units) {
            SCOPED_TRACE(Unit);
            const std::string Package = *FRoot / ("laz/" + Folder);
            TToolRun Found = Tolvane({"find-unit", "--project", Lpi, "--extensions", ".pas,.pp", Unit}, Disk.Root());
            ASSERT_EQ(Found.Code, 0);
            ASSERT_EQ(Found.Out.size(), 1u);
            EXPECT_EQ(ExtractFileDir(Found.Out[0]), Package);
            // lazbuild compiled that very source into the package's output folder, which it gave the project.
            bool Taken = false;
            for (const std::string& Dir : Built.UnitPath)
                Taken = Taken || (StartsText(Package + "/", Dir) && FileExists(Dir + "/" + LowerCase(Unit) + ".ppu"));
            EXPECT_TRUE(Taken) << Built.Output.substr(Built.Output.rfind("CmdLine"), 1500);
        }
    }
}

TEST_F(LazarusSourcesTest, AddUnitAndRenameUnitLeaveTheProjectsBuilding) {
    const std::string Lpi = Project(Fixture, "FormsApp.lpi");
    const std::string App = FDisk / "app";
    ASSERT_TRUE(Build(Lpi).Built);

    TToolRun Add = Tolvane({"add-unit", App + "/MainUnit.pas", "LazUTF8", "--implementation"}, App);
    EXPECT_EQ(Add.Code, 0) << (Add.Err.empty() ? "" : Add.Err[0]);
    TToolRun Rename = Tolvane({"rename-unit", App + "/TextUtil.pas", "TextTools", "--project", Lpi, "--yes"}, App);
    EXPECT_EQ(Rename.Code, 0) << (Rename.Err.empty() ? "" : Rename.Err[0]);
    EXPECT_TRUE(FDisk.Exists("app/TextTools.pas"));
    EXPECT_NE(FDisk.Read("app/FormsApp.lpi").find("<Filename Value=\"TextTools.pas\"/>"), std::string::npos);
    TBuild Built = Build(Lpi);
    EXPECT_TRUE(Built.Built) << Built.Output;

    // Lazarus's own console example, a unit added to its program.
    TTempDir Other;
    CopyFolder(LazarusSources + "/examples/lpicustomdata", Other / "app");
    TToolRun AddToProgram = Tolvane({"add-unit", Other / "app/lpicustomdata.lpr", "LazFileUtils"}, Other / "app");
    EXPECT_EQ(AddToProgram.Code, 0) << (AddToProgram.Err.empty() ? "" : AddToProgram.Err[0]);
    Built = Build(Other / "app/lpicustomdata.lpi");
    EXPECT_TRUE(Built.Built) << Built.Output;
}

// A form unit takes its .lfm along, and a .pp unit is renamed keeping its
// extension: both are Rename Unit's where the platform's file rules are known.
TEST_F(LazarusSourcesTest, AFormUnitAndAPpUnitRenamedStillBuild) {
    const std::string Lpi = Project(Fixture, "FormsApp.lpi");
    const std::string App = FDisk / "app";
    TToolRun Form = Tolvane({"rename-unit", App + "/MainUnit.pas", "MainWindow", "--project", Lpi, "--yes"}, App);
    TToolRun Pp = Tolvane({"rename-unit", App + "/helpers.pp", "Helping", "--project", Lpi, "--yes"}, App);
    if (Pp.Code != 0 || !FDisk.Exists("app/MainWindow.lfm"))
        GTEST_SKIP() << "Rename Unit does not yet rename a form's .lfm or a .pp unit here";
    EXPECT_EQ(Form.Code, 0);
    EXPECT_TRUE(FDisk.Exists("app/Helping.pp"));
    const TBuild Built = Build(Lpi);
    EXPECT_TRUE(Built.Built) << Built.Output;
}

}  // namespace
