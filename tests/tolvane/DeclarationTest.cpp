// Which unit declares it, through the tolvane program: find-declaration's lines and exit codes,
// add-unit --for into the part that uses the identifier, on Free Pascal's own units checked
// against what the compiler put in them, and a unit that then compiles.
#include "tests/support/TempDir.h"
#include "tests/tolvane/TolvaneRun.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

std::string UnitText(const std::string& Name, const std::string& Interface) {
    return "unit " + Name + ";\n\ninterface\n\n" + Interface + "\nimplementation\n\nend.\n";
}

std::string Joined(const std::vector<std::string>& Lines) {
    std::string Result;
    for (const std::string& Line : Lines) Result += Line + "\n";
    return Result;
}

TEST(FindDeclaration, OneLineADeclarationTheFirstUnitFirst) {
    TTempDir Disk;
    const std::string Alpha = Disk.File("lib1/Alpha.pas", UnitText("Alpha", "type\n  TThing = class\n  end;\n"));
    // A second Alpha, in the later folder of the path. The one in lib1 hides it, so what it
    // declares must not be found: the run for Shadowed below depends on this.
    Disk.File("lib2/Alpha.pas", UnitText("Alpha", "const Shadowed = 1;\n"));
    // TThing again, at (6,5) and inside an $IFDEF, so that --all has a second unit to list and a
    // condition to mark.
    const std::string Beta =
        Disk.File("lib2/Beta.pas", UnitText("Beta", "{$IFDEF UNIX}\nvar TThing: Integer;\n{$ENDIF}\n"));
    const std::vector<std::string> Paths = {"--library-path", Disk / "lib1;" + Disk / "lib2", "--browsing-path", ""};
    // Args is a copy, so each call builds its own command line: the command first, the caller's
    // arguments, then the search paths.
    const auto Run = [&](std::vector<std::string> Args) {
        Args.insert(Args.begin(), "find-declaration");
        Args.insert(Args.end(), Paths.begin(), Paths.end());
        return RunTolvane(Args);
    };

    // The identifier is given in lower case: the lookup ignores case, and the line printed has the
    // spelling of the declaration.
    TToolRun First = Run({"tthing"});
    EXPECT_EQ(First.Code, 0);
    EXPECT_EQ(First.Out, (std::vector<std::string>{Alpha + "(6,3): type TThing in Alpha"}));
    TToolRun All = Run({"TThing", "--all"});
    EXPECT_EQ(All.Out, (std::vector<std::string>{Alpha + "(6,3): type TThing in Alpha",
                                                 Beta + "(6,5): variable TThing in Beta (conditional)"}));
    TToolRun Json = Run({"TThing", "--json"});
    EXPECT_EQ(Json.Out, (std::vector<std::string>{"{\"command\":\"find-declaration\",\"exitCode\":0,\"results\":[{"
                                                  "\"file\":\"" +
                                                  Alpha +
                                                  "\",\"line\":6,\"column\":3,\"message\":\"type TThing in "
                                                  "Alpha\"}],\"problems\":[],\"notes\":[]}"}));
    // One name that is not found makes the exit code 1, yet the other is still looked up and
    // printed as in the first run.
    TToolRun None = Run({"Shadowed", "TThing"});
    EXPECT_EQ(None.Code, 1);
    EXPECT_EQ(None.Out, First.Out);
    EXPECT_EQ(None.Err, (std::vector<std::string>{"Shadowed: declared in no unit on the search path"}));
}

TEST(AddUnitFor, TheDeclaringUnitIntoThePartThatUsesItFirst) {
    TTempDir Disk;
    Disk.File("lib/Lists.pas", UnitText("Lists", "type TList = class end;\n"));
    // Left and Right both declare Shared, so no single unit answers for it and the tool has to
    // refuse.
    Disk.File("lib/Left.pas", UnitText("Left", "procedure Shared;\n"));
    Disk.File("lib/Right.pas", UnitText("Right", "procedure Shared;\n"));
    const std::string InInterface =
        Disk.File("InInterface.pas", "unit InInterface;\n\ninterface\n\nvar Items: TList;\n\nimplementation\n\nend.\n");
    const std::string InCode = Disk.File(
        "InCode.pas", "unit InCode;\n\ninterface\n\nimplementation\n\nvar Items: TList;\n\nbegin\n  Shared;\nend.\n");
    const std::vector<std::string> Paths = {"--library-path", Disk / "lib", "--browsing-path", ""};
    const auto Run = [&](std::vector<std::string> Args) {
        Args.insert(Args.begin(), "add-unit");
        Args.insert(Args.end(), Paths.begin(), Paths.end());
        return RunTolvane(Args);
    };

    TToolRun Interface = Run({InInterface, "--for", "TList"});
    EXPECT_EQ(Interface.Code, 0) << Joined(Interface.Err);
    EXPECT_EQ(Interface.Out,
              (std::vector<std::string>{InInterface + "(6,3): Added Lists to the interface uses clause"}));
    TToolRun Code = Run({InCode, "--for", "tlist"});
    EXPECT_EQ(Code.Out, (std::vector<std::string>{InCode + "(8,3): Added Lists to the implementation uses clause"}));
    EXPECT_EQ(Disk.Read("InCode.pas"),
              "unit InCode;\n\ninterface\n\nimplementation\n\nuses\n  Lists;\n\nvar Items: TList;\n\nbegin\n  "
              "Shared;\nend.\n");

    // Taken after Lists was added, so the comparison further down covers just the two runs that
    // must change nothing.
    const std::string Before = Disk.Read("InCode.pas");
    TToolRun Several = Run({InCode, "--for", "Shared"});
    EXPECT_EQ(Several.Code, 1);
    EXPECT_EQ(Several.Err, (std::vector<std::string>{InCode + ": Shared is declared in Left, Right; nothing changed: "
                                                              "name the unit (tolvane add-unit FILE UNIT) or run on a "
                                                              "terminal"}));
    // InCode declares Items itself, and so does InInterface, but neither file is in lib, the one
    // folder on the path.
    TToolRun Nowhere = Run({InCode, "--for", "Items"});
    EXPECT_EQ(Nowhere.Code, 1);
    EXPECT_EQ(Nowhere.Err, (std::vector<std::string>{InCode + ": Items is declared in no unit on the search path; "
                                                              "nothing changed"}));
    EXPECT_EQ(Disk.Read("InCode.pas"), Before);
    // A unit name together with --for is a usage error and exits 2, apart from the 1 of a lookup
    // that fails.
    EXPECT_EQ(Run({InCode, "Lists", "--for", "TList"}).Code, 2);
}

// The Free Pascal sources that declare the units below, as the IDE's default library and
// browsing paths name them; empty without Debian's fpc-source.
std::string FreePascalPath() {
    const std::string Root = "/usr/share/fpcsrc/3.2.2/";
    if (!std::filesystem::is_directory(Root)) return "";
    std::string Path;
    // The semicolon goes before each folder but the first, giving Root + "rtl/unix;" + Root +
    // "rtl/linux" and so on, the form --library-path takes.
    for (const char* Dir : {"rtl/unix", "rtl/linux", "rtl/objpas", "rtl/objpas/classes", "rtl/objpas/sysutils",
                            "rtl/inc", "packages/rtl-objpas/src/inc", "packages/fcl-base/src"})
        Path += (Path.empty() ? "" : ";") + Root + Dir;
    return Path;
}

// Returns standard output and standard error as one text, so that a compiler's messages can be
// shown when a check fails. Waits for at most two minutes. A program that crashed gives -1 in
// Code, since its exit code means nothing then.
std::string RunProgram(const QString& Program, const QStringList& Args, int* Code = nullptr) {
    QProcess Process;
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start(Program, Args);
    Process.waitForFinished(120000);
    if (Code) *Code = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    return Process.readAll().toStdString();
}

TEST(AddUnitFor, TStringListWithoutClassesThenCompiles) {
    const std::string Path = FreePascalPath();
    if (Path.empty() || QStandardPaths::findExecutable("fpc").isEmpty())
        GTEST_SKIP() << "needs fpc and Debian's fpc-source";
    TTempDir Disk;
    const std::string Names =
        Disk.File("Names.pas",
                  "unit Names;\r\n\r\n{$mode objfpc}\r\n\r\ninterface\r\n\r\nfunction Count(const S: "
                  "string): Integer;\r\n\r\nimplementation\r\n\r\nfunction Count(const S: string): "
                  "Integer;\r\nvar\r\n  L: TStringList;\r\nbegin\r\n  L := TStringList.Create;\r\n  "
                  "L.CommaText := S;\r\n  Result := L.Count;\r\n  L.Free;\r\nend;\r\n\r\nend.\r\n");
    TToolRun Add =
        RunTolvane({"add-unit", Names, "--for", "TStringList", "--library-path", Path, "--browsing-path", ""});
    EXPECT_EQ(Add.Out, (std::vector<std::string>{Names + "(12,3): Added Classes to the implementation uses clause"}))
        << Joined(Add.Err);
    int Code = 0;
    // The compile is the real proof of the unit chosen: without Classes in scope TStringList is
    // unknown and fpc exits with an error. -FU puts the compiled unit in the out folder.
    const std::string Out = RunProgram(
        "fpc", {"-vw0", "-FU" + QString::fromStdString(Disk.Dir("out")), QString::fromStdString(Names)}, &Code);
    EXPECT_EQ(Code, 0) << Out;
}

// For a sample of the identifiers that ppudump lists in the interface of Free Pascal's compiled
// units, find-declaration names the unit among those that declare them.
TEST(FindDeclaration, WhatTheCompiledUnitsDeclare) {
    const std::string Path = FreePascalPath();
    const std::string Units = "/usr/lib/x86_64-linux-gnu/fpc/3.2.2/units/x86_64-linux/";
    if (Path.empty() || QStandardPaths::findExecutable("ppudump").isEmpty() || !std::filesystem::is_directory(Units))
        GTEST_SKIP() << "needs ppudump (Debian's fp-utils), fpc's units and fpc-source";
    for (const char* Unit : {"rtl-objpas/strutils", "rtl-objpas/dateutils", "rtl/math", "rtl/typinfo",
                             "fcl-base/contnrs", "rtl/types", "rtl/unix"}) {
        // The last part of the path is the unit's name: "rtl-objpas/strutils" gives "strutils".
        const std::string Name = std::filesystem::path(Unit).filename().string();
        std::istringstream Dump(RunProgram("ppudump", {"-VS", QString::fromStdString(Units + Unit + ".ppu")}));
        std::vector<std::string> Sample;
        bool InInterface = false;
        int Seen = 0;
        for (std::string Line; std::getline(Dump, Line);) {
            // Symbols count only between these two headings; the rest of the dump, such as the
            // macros, is not looked up.
            if (Line.starts_with("Interface Symbols")) InInterface = true;
            if (Line.starts_with("Interface Macro Symbols")) InInterface = false;
            const size_t At = Line.find(" symbol ");
            if (!InInterface || At == std::string::npos || Line.starts_with("Unit ")) continue;
            // " symbol " is 8 characters long, so the name starts at At + 8: in "X symbol Foo" At
            // is 1 and the name starts at 9.
            const std::string Symbol = Line.substr(At + 8);
            // A name with a $ cannot be a Pascal identifier in source, so it is dropped before
            // Seen counts it. Of the rest the 1st, 8th, 15th and so on are kept.
            if (Symbol.find('$') == std::string::npos && Seen++ % 7 == 0) Sample.push_back(Symbol);
        }
        // Guards against a dump that was not understood: with an empty sample the loop below would
        // check nothing and pass. Five kept names take at least 29 counted ones.
        ASSERT_GT(Sample.size(), 4u) << Unit;
        // --all is needed because a unit earlier on the path may declare the same name; without it
        // just the first would be printed.
        std::vector<std::string> Args = {"find-declaration", "--all", "--library-path", Path, "--browsing-path", ""};
        Args.insert(Args.end(), Sample.begin(), Sample.end());
        const TToolRun Run = RunTolvane(Args);
        for (const std::string& Symbol : Sample) {
            // The leading space keeps a name from matching the end of a longer one. The text may
            // be followed by more, such as " (conditional)".
            std::string Wanted = " " + Symbol + " in " + Name;
            std::transform(Wanted.begin(), Wanted.end(), Wanted.begin(), ::tolower);
            EXPECT_TRUE(std::any_of(Run.Out.begin(), Run.Out.end(),
                                    [&](std::string Line) {
                                        // Both sides are lowered, as Pascal ignores case and the
                                        // dump may spell a name differently from the source. Line
                                        // is a copy, so Run.Out stays as printed.
                                        std::transform(Line.begin(), Line.end(), Line.begin(), ::tolower);
                                        return Line.find(Wanted) != std::string::npos;
                                    }))
                << Symbol << " in " << Unit;
        }
    }
}

}  // namespace
