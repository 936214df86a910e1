// Lazarus packages: an .lpk's units and unit folders, required packages found
// by name in each place Lazarus keeps them (and in Find Project's folders),
// recursively and each once, and a Lazarus project's UnitDir with their folders.
#include "host/model/HostIDE.h"
#include "host/model/HostPaths.h"
#include "host/model/LazarusPackages.h"
#include "host/model/LazarusProjectFile.h"
#include "host/model/Project.h"
#include "host/model/ProjectGroup.h"
#include "host/model/SourceEditor.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/PrivateRegistry.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// An .lpk named Name in Dir listing Files (file=unit) and requiring Required.
std::string Lpk(const TTempDir& Disk, const std::string& Dir, const std::string& Name, const Strings& Files,
                const std::string& OtherUnitFiles, const Strings& Required) {
    // Values go into the XML just as they are passed, with no escaping, so an argument must not
    // hold a quote, an ampersand or an angle bracket.
    std::string Text = "<?xml version=\"1.0\"?>\n<CONFIG>\n  <Package Version=\"5\">\n    <Name Value=\"" + Name +
                       "\"/>\n    <CompilerOptions><SearchPaths><OtherUnitFiles Value=\"" + OtherUnitFiles +
                       "\"/></SearchPaths></CompilerOptions>\n    <Files Count=\"" + IntToStr(int(Files.size())) +
                       "\">\n";
    // Items are numbered from 1, so the first of Files becomes Item1 and the last has the number
    // given in Count.
    for (size_t I = 0; I < Files.size(); ++I) {
        // Without a '=' Eq is npos, and substr(0, npos) is the whole entry: "notes.txt" gives an
        // item with a file name and no UnitName.
        const size_t Eq = Files[I].find('=');
        Text += "      <Item" + IntToStr(int(I + 1)) + "><Filename Value=\"" + Files[I].substr(0, Eq) + "\"/>" +
                (Eq == std::string::npos ? "" : "<UnitName Value=\"" + Files[I].substr(Eq + 1) + "\"/>") + "</Item" +
                IntToStr(int(I + 1)) + ">\n";
        // Only an entry with a unit name gets a file on disk. Its source says "unit x" whatever
        // the entry is called, so a proper unit name seen in a test can only have come from the
        // package's list.
        if (Eq != std::string::npos) Disk.File(Dir + "/" + Files[I].substr(0, Eq), "unit x;\nend.\n");
    }
    Text += "    </Files>\n    <RequiredPkgs>\n";
    // No Count is written here, unlike for Files, so the packages have to be found from the items
    // themselves.
    for (size_t I = 0; I < Required.size(); ++I)
        Text += "      <Item" + IntToStr(int(I + 1)) + "><PackageName Value=\"" + Required[I] + "\"/></Item" +
                IntToStr(int(I + 1)) + ">\n";
    // The file name is in lower case while the Name value keeps its spelling: "UserPkg" is written
    // to userpkg.lpk. The path of the .lpk is handed back for tests that open it.
    return Disk.File(Dir + "/" + LowerCase(Name) + ".lpk", Text + "    </RequiredPkgs>\n  </Package>\n</CONFIG>\n");
}

// "name: folder, folder" per package, folders relative to Root.
Strings Described(const std::vector<TLazarusPackage>& Packages, const std::string& Root) {
    // Packages and folders keep the order they come in, so comparing these lines checks the order
    // as well as the contents.
    Strings Result;
    for (const TLazarusPackage& Package : Packages) {
        std::string Line = Package.Name + ":";
        for (const std::string& Folder : Package.UnitFolders) Line += " " + RelativePath(Root, Folder);
        Result.push_back(Line);
    }
    return Result;
}

}  // namespace

TEST(LazarusPackageFile, ReadsTheNameUnitsFoldersAndRequiredPackages) {
    // The include file has no UnitName and still takes a place in Units, so the real unit is at
    // index 1. The parser lists what the file lists; sorting out what counts as a module is left
    // to its callers.
    TLazarusProjectFile File = ParseLazarusProjectFile(
        "<CONFIG><Package><Name Value=\"LazUtils\"/><CompilerOptions><SearchPaths>"
        "<OtherUnitFiles Value=\"forms\"/></SearchPaths></CompilerOptions><Files Count=\"2\">"
        "<Item1><Filename Value=\"a.inc\"/><Type Value=\"Include\"/></Item1>"
        "<Item2><Filename Value=\"sub/fileutil.pas\"/><UnitName Value=\"FileUtil\"/></Item2></Files>"
        "<RequiredPkgs Count=\"1\"><Item1><PackageName Value=\"FCL\"/></Item1></RequiredPkgs></Package></CONFIG>");
    ASSERT_TRUE(File.Read);
    EXPECT_EQ(File.Name, "LazUtils");
    ASSERT_EQ(File.Units.size(), 2u);
    EXPECT_EQ(File.Units[1].FileName, "sub/fileutil.pas");
    EXPECT_EQ(File.Units[1].UnitName, "FileUtil");
    EXPECT_EQ(File.OtherUnitFiles, "forms");
    EXPECT_EQ(File.RequiredPackages, Strings{"FCL"});

    // Renamed in a package's file list as in a project's.
    std::string Content =
        "<CONFIG><Package><Files><Item1><Filename Value=\"old.pas\"/><UnitName Value=\"Old\"/>"
        "</Item1></Files></Package></CONFIG>";
    // The predicate is given the file name as the list spells it, and both values of the matching
    // item change.
    ASSERT_TRUE(RenameLazarusUnit(
        Content, [](const std::string& F) { return F == "old.pas"; }, "New.pas", "New"));
    EXPECT_EQ(Content,
              "<CONFIG><Package><Files><Item1><Filename Value=\"New.pas\"/><UnitName Value=\"New\"/>"
              "</Item1></Files></Package></CONFIG>");
}

// Each required package can be found in a different kind of place, and some in two, so the
// expected folders show which place won. Names are asked for in other cases than the packages use,
// to check that case does not matter.
TEST(LazarusPackages, FoundByNameInEachPlaceRecursivelyAndEachOnce) {
    TTempDir Disk;
    TLazarusPackagePlaces Places;
    Places.SearchFolders = {Disk / "projects"};
    Places.ConfigDir = Disk / "config";
    Places.GlobalLinkDirs = {Disk / "lazarus/packager/globallinks"};
    Places.LazarusDir = Disk / "lazarus";
    // A unit folder of the compiler has no .lpk. The folder under here is known by the Package.fpc
    // in it.
    Places.FPCUnitDirs = {Disk / "fpc/units"};
    // Found among the projects, deep down, since no place of Lazarus's knows it; it requires the rest.
    Lpk(Disk, "projects/deep/app", "Widgets", {"widgets.pas=Widgets", "sub/extra.pp=Extra", "notes.txt"},
        "gen;$(Unknown)/x", {"UserPkg", "globalpkg", "LCLBase", "fcl-base", "Missing"});
    // The user's link (into the Lazarus directory, so relative to it), and a copy of the same name elsewhere
    // that the link wins over.
    Lpk(Disk, "lazarus/mine/userpkg", "UserPkg", {"u.pas=U"}, "", {"Widgets"});
    // UserPkg requires Widgets, which requires UserPkg. The search must therefore remember what it
    // has already found, or this circle would never end.
    const std::string User = "mine/userpkg/userpkg.lpk";
    Lpk(Disk, "lazarus/components/userpkg", "UserPkg", {}, "", {});
    Disk.File("config/packagefiles.xml",
              "<?xml version=\"1.0\"?>\n<CONFIG><UserPkgLinks Count=\"1\"><Item1>"
              "<Name Value=\"UserPkg\"/><Filename Value=\"" +
                  User + "\"/></Item1></UserPkgLinks></CONFIG>");
    // LCLBase is required here and by Widgets directly, yet must be listed once.
    Lpk(Disk, "lazarus/components/global", "GlobalPkg", {"g.pas=G"}, "", {"LCLBase"});
    // Among the projects too: Lazarus's own places win, as lazbuild takes theirs.
    Lpk(Disk, "projects/copy", "GlobalPkg", {}, "", {});
    // The link's path starts with a macro, so the package is reached only if $(LazarusDir) is
    // replaced by Places.LazarusDir.
    Disk.File("lazarus/packager/globallinks/globalpkg-1.0.lpl", "$(LazarusDir)/components/global/globalpkg.lpk\n");
    // The widgetset folder is named twice over, by the search path and by the folder of
    // wsforms.pp, and must come out once.
    Lpk(Disk, "lazarus/lcl", "LCLBase", {"forms.pp=Forms", "widgetset/wsforms.pp=WSForms"}, "forms;widgetset", {});
    Disk.File("fpc/units/fcl-base/Package.fpc", "[package]\nname=fcl-base\nversion=3.2.2\n");

    // For Widgets the folders are its own, then "gen" from the search path, then "sub" from the
    // file list; "$(Unknown)/x" is dropped because its macro has no value. "gen" and "lcl/forms"
    // are never created, so a folder on the search path is listed whether it exists or not. Names
    // are spelled as they were asked for ("widgets", "globalpkg"), and "Missing" leaves no entry
    // without stopping the rest.
    EXPECT_EQ(
        Described(RequiredLazarusPackages({"widgets"}, Places), Disk.Root()),
        (Strings{"widgets: projects/deep/app projects/deep/app/gen projects/deep/app/sub",
                 "UserPkg: lazarus/mine/userpkg", "globalpkg: lazarus/components/global",
                 "LCLBase: lazarus/lcl lazarus/lcl/forms lazarus/lcl/widgetset", "fcl-base: fpc/units/fcl-base"}));
    // Requiring nothing gives nothing, however many packages the places hold.
    EXPECT_TRUE(RequiredLazarusPackages({}, Places).empty());
}

TEST(LazarusPackages, AProjectsUnitDirHoldsTheFoldersOfThePackagesItRequires) {
    // Declared before the IDE, so that the IDE works on this registry from its construction until
    // after its destruction.
    TPrivateRegistry Registry;
    TTempDir Disk;
    Lpk(Disk, "packs/base", "BasePack", {"baseunit.pas=BaseUnit"}, "", {});
    {
        // The block ends the key's life before the IDE is created, so the value is written and the
        // key closed by then.
        TRegistry Reg(KEY_ALL_ACCESS);
        // The value names the only folder in this test where BasePack can be found.
        ASSERT_TRUE(Reg.OpenKey("\\Software\\Orbisk\\Vintrel", true));
        Reg.WriteString("ProjectSearchPath", Disk / "packs");
    }
    Disk.File("app/App.lpr", "program App;\nbegin\nend.\n");
    Disk.File("app/App.lpi",
              "<CONFIG><ProjectOptions><RequiredPackages Count=\"1\"><Item1><PackageName "
              "Value=\"BasePack\"/></Item1></RequiredPackages></ProjectOptions><CompilerOptions>"
              "<SearchPaths><OtherUnitFiles Value=\"src\"/></SearchPaths></CompilerOptions></CONFIG>");
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenProject(Disk / "app/App.lpi", true));
    InterfacePtr<IOTAProjectOptions> Options = IDE.ActiveProject()->GetProjectOptions();
    // The project's own folder comes first, then the package's, both absolute. The slash binds
    // tighter than the plus, so the ';' at the end of "app/src;" is what separates the two paths.
    EXPECT_EQ(Options->GetOptionValue("UnitDir"), Disk / "app/src;" + Disk / "packs/base");
    // The names run parallel to UnitDir, one for each folder and empty for the project's own: ""
    // goes with app/src and "BasePack" with packs/base.
    EXPECT_EQ(Options->GetOptionValue("UnitDirPackages"), ";BasePack");
}

// An .lpk opened as the project: its units are its modules, a unit saved under
// a new name is renamed in its file list (one undo step of its text), and an
// .lpg opens as a new group of the projects it lists.
TEST(LazarusPackages, APackageIsAProjectOfItsUnitsAndAGroupOfLazarusProjectsOpens) {
    TPrivateRegistry Registry;
    TTempDir Disk;
    const std::string Package = Lpk(Disk, "pack", "Pack", {"one.pas=One", "gone.pas", "two.pp=Two"}, "", {});
    DeleteFile(Disk / "pack/gone.pas");
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenFile(Package));
    InterfacePtr<TProject> Project = IDE.ActiveProject();
    ASSERT_TRUE(Project);
    EXPECT_EQ(Project->GetFileName(), Package);
    Strings Modules;
    // The package lists gone.pas, but there is no such file on disk, so it gives no module.
    for (int I = 0; I < Project->GetModuleCount(); ++I)
        Modules.push_back(Project->GetModule(I)->GetName() + "=" +
                          RelativePath(Disk.Root(), Project->GetModule(I)->GetFileName()));
    EXPECT_EQ(Modules, (Strings{"One=pack/one.pas", "Two=pack/two.pp"}));

    const std::string Before = Project->SourceEditor().Text();
    // Only the project is told of the new name; no file is moved here. The new unit name, Second,
    // is taken from the new file name.
    Project->ModuleFileRenamed(Disk / "pack/two.pp", Disk / "pack/Second.pp");
    // The quotes in the patterns limit each replacement to a whole attribute value, and rfNone to
    // the first match in the exact case. All other text has to be as it was.
    EXPECT_EQ(
        Project->SourceEditor().Text(),
        StringReplace(StringReplace(Before, "\"two.pp\"", "\"Second.pp\"", rfNone), "\"Two\"", "\"Second\"", rfNone));
    EXPECT_NE(Disk.Read("pack/pack.lpk").find("\"two.pp\""), std::string::npos) << "written when the user saves";
    // A single Undo must bring back both values, so the file name and the unit name have to be
    // changed as one step.
    Project->SourceEditor().EditText().Undo();
    EXPECT_EQ(Project->SourceEditor().Text(), Before);

    Disk.File("a/A.lpr", "program A;\nbegin\nend.\n");
    // An empty CONFIG is enough for a project: it can be read and merely lists nothing.
    Disk.File("a/A.lpi", "<CONFIG/>");
    Disk.File("all.lpg",
              "<?xml version=\"1.0\"?>\n<CONFIG><ProjectGroup FileVersion=\"2\"><Targets Count=\"2\">"
              "<Target0 FileName=\"a/A.lpi\"/><Target1 FileName=\"pack/pack.lpk\"/></Targets>"
              "</ProjectGroup></CONFIG>");
    ASSERT_TRUE(IDE.OpenFile(Disk / "all.lpg"));
    InterfacePtr<IOTAProjectGroup> Group = IDE.ProjectGroup();
    ASSERT_EQ(Group->GetProjectCount(), 2);
    // The group keeps the order of the targets, whose paths are relative to the .lpg. An .lpi
    // stands for its program, so the project is A.lpr, while a package has no program and stays
    // the .lpk itself.
    EXPECT_EQ(Group->GetProject(0)->GetFileName(), Disk / "a/A.lpr");
    EXPECT_EQ(Group->GetProject(1)->GetFileName(), Package);
    EXPECT_NE(Group->GetFileName(), Disk / "all.lpg") << "a new group: the .lpg is not written as one";
}
