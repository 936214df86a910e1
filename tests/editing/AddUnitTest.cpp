// The add-unit worker over the host IDE's real buffers: the texts it writes,
// the line-break rule, the questions it asks, and undo.
#include "editing/uAddUnitHelper.h"
#include "host/model/BufferOptions.h"
#include "host/model/HostIDE.h"
#include "host/model/Module.h"
#include "host/model/SourceEditor.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Clipbrd.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Sources are written with "\n"; the buffer holds CR LF. A lone "\r" stays.
std::string CRLF(const std::string& Text) {
    // A text that already holds CR LF would come out as CR CR LF, so this is applied to sources
    // written with LF alone. A lone CR in an expected text, such as the one in "A,\r  Foo;", comes
    // through unchanged and still tells a break the helper wrote from a line end of the file.
    std::string Result;
    for (char C : Text) Result += C == '\n' ? std::string("\r\n") : std::string(1, C);
    return Result;
}

// Makes the two kinds of line break readable in a failure message: "A,\r  Foo;\r\n" becomes
// "A,<CR>  Foo;<CR><LF>" and a real newline. The newline is kept so that a failed comparison is
// still shown line by line. Both sides of a comparison have to go through it.
std::string Visible(std::string Text) {
    for (auto [From, To] : {std::pair{"\r", "<CR>"}, std::pair{"\n", "<LF>\n"}})
        Text = StringReplace(Text, From, To, rfReplaceAll);
    return Text;
}

// One message box as it reached the hook, with caption and flags kept so that tests can check the
// buttons and the icon as well as the words.
struct TAsked {
    std::string Text, Caption;
    int Flags;
};

// Answers message boxes from a queue (then the default button) and records them.
class TScript {
public:
    // The hook sits on the global Application and captures this, so only one script can be in
    // force at a time, and it has to stay where it was constructed for as long as the hook is set.
    TScript() {
        Application->OnMessageBox = [this](const std::string& Text, const std::string& Caption, int Flags) {
            Asked.push_back({Text, Caption, Flags});
            // With no answer queued the box gets its default button, so a question no test foresaw
            // does not stop the run. It still lands in Asked, where the checks on its size find
            // it.
            if (Answers.empty()) return DefaultMessageBoxAnswer(Flags);
            const int Answer = Answers.front();
            Answers.pop_front();
            return Answer;
        };
    }
    // Takes the hook away before the lambda's captured pointer dangles; a message box shown after
    // this no longer reaches the script.
    ~TScript() { Application->OnMessageBox = nullptr; }
    // Consumed from the front, one per box. An answer nobody asked for stays queued, so the tests
    // that loop over cases assign a new queue for each case instead of appending to the old one.
    std::deque<int> Answers;
    // Grows over the whole test. Loops that count questions per case clear it first; a loop that
    // expects none at all can leave it alone.
    std::vector<TAsked> Asked;
};

// The break inside this question is a lone CR, while the clipboard offers below use CR LF. The
// tests compare the strings exactly, so the two must not be made alike here.
const std::string MoveQuestion =
    "Unit Foo is already used in the implementation part.\rWould you like to move the unit to the interface part?";
// Puts a reason into the sentence shared by all refusals. The tests tell one refusal from another
// by this reason alone, as the caption and the rest of the text are the same.
std::string Offer(const std::string& Reason) {
    return "Could not add the selected unit because " + Reason +
           ".\r\nWould you like to copy the unit name to the clipboard?";
}
const std::string ClauseErrorOffer = Offer("of errors in the uses clause");
const std::string InsideBranchOffer = Offer("the place to add it lies inside a conditional compilation block");
const std::string NoPlaceReadByAllOffer =
    Offer("the list ends inside a conditional compilation block and has no place that every set of defines reads");
const std::string IncludedClauseOffer = Offer("the part begins with an included file, which may hold its uses clause");
const std::string UsedInBranchOffer =
    Offer("it is used inside a conditional compilation block of the implementation part");
const std::string NoRemovalOffer =
    Offer("a conditional compilation directive stands between it and every comma that could go with it");

// Fixture that drives the helper through a real host IDE and real files: Open writes a source to
// disk and loads it, the test runs the helper, and Text, Undo and CompileErrors look at the
// resulting buffer. The members are destroyed in reverse order, so the message box hook and the
// module go before the IDE, and the folder with the files goes last.
class AddUnit : public ::testing::Test {
protected:
    // Opens the file, in a folder of its own, in front of the IDE's editors.
    TSourceEditor& Open(const std::string& Name, const std::string& Content) {
        // The cases of a test mostly use the same file name and leave their modules open. A
        // numbered folder gives each one a path of its own, so FindOpenModule answers the module
        // just opened and not the one of an earlier case.
        const std::string Folder = Dir.path().toStdString() + "/" + std::to_string(++FOpened);
        std::filesystem::create_directory(Folder);
        const std::string Path = Folder + "/" + Name;
        // Binary mode writes the line ends exactly as the test gave them, LF or CR LF. The stream
        // is a temporary, so it is closed and the file complete before OpenFile reads it.
        std::ofstream(Path, std::ios::binary) << Content;
        EXPECT_TRUE(IDE.OpenFile(Path));
        // Text and CompileErrors work on this module, so after a second Open they speak of the
        // newer file. The check above is an EXPECT because an ASSERT cannot be used in a function
        // that returns a value.
        Module = IDE.FindOpenModule(Path);
        return Module->SourceEditor();
    }
    std::string Text() { return Module->SourceEditor().Text(); }

    // Saves the buffer beside stub units and an empty resource file of its own
    // name, and compiles it; answers the compiler's output, empty on success.
    std::string CompileErrors(const std::vector<std::string>& StubUnits, const std::string& Options = "") {
        // A new folder for each call, removed on return. Compiling the same buffer once without
        // and once with -dX therefore never picks up units left by the run before.
        QTemporaryDir Out;
        const std::string OutDir = Out.path().toStdString();
        for (const std::string& Unit : StubUnits)
            std::ofstream(OutDir + "/" + Unit + ".pas") << "unit " << Unit << ";\ninterface\nimplementation\nend.\n";
        // Keeps the file's own name, since the compiler looks for a unit in a file of the same
        // name and {$R *.res} stands for a resource file named like the source.
        const std::string Source = OutDir + "/" + ExtractFileName(Module->GetFileName());
        // The initializers fill the first 14 bytes and the language sets the remaining 18 to zero;
        // sizeof then writes all 32. Without the file, the program cases holding {$R *.res} would
        // fail for a reason that has nothing to do with the uses clause.
        const char EmptyResources[32] = {0, 0,          0,          0, 0x20, 0,          0,
                                         0, char(0xFF), char(0xFF), 0, 0,    char(0xFF), char(0xFF)};
        std::ofstream(ChangeFileExt(Source, ".res"), std::ios::binary).write(EmptyResources, sizeof EmptyResources);
        // Writes the edited buffer, not the file that was opened, so a test has to compile before
        // it undoes the change.
        Module->SourceEditor().SaveTo(Source);
        const std::string Log = OutDir + "/fpc.log";
        // Options is pasted in unquoted on purpose of its use: "-dX -dY" has to reach the compiler
        // as two switches. Both output switches point to the temporary folder, and the error
        // stream is merged into the log so that one file holds everything printed.
        const std::string Command =
            "fpc -Mobjfpc " + Options + " -FE" + OutDir + " -FU" + OutDir + " " + Source + " >" + Log + " 2>&1";
        // The exit status alone decides, so hints and warnings in the log are dropped. On failure
        // the buffer's text is appended to the log, which also keeps the answer from being empty
        // if the log itself could not be read.
        if (std::system(Command.c_str()) == 0) return "";
        std::ifstream In(Log);
        std::stringstream Output;
        Output << In.rdbuf();
        return Output.str() + "\n" + Visible(Text());
    }

    QTemporaryDir Dir;
    THostIDE IDE;
    InterfacePtr<TModule> Module;
    TScript Script;
    int FOpened = 0;
};

// Starts a process on every call and is true when fpc can be run from the search path. Where it is
// false, most tests still compare the texts and leave out only the compile step.
bool HaveFpc() { return std::system("fpc -iV >/dev/null 2>&1") == 0; }

const std::string UnitWithoutClauses = "unit U;\ninterface\n\nimplementation\n\nend.\n";
// Foo stands in the implementation clause and A in the interface clause, so this one source serves
// an append, a name already used and a move, depending on the unit and section asked for.
const std::string UnitWithBothClauses = "unit U;\ninterface\nuses A;\n\nimplementation\nuses Foo, B;\n\nend.\n";

// One uses list whose semicolon stands at Column.
std::string UnitWithSemicolonAt(int Column) {
    // Columns count from 0. "uses A, " fills columns 0 to 7 and the run of B fills the rest up to
    // the semicolon: for 77 that is 69 letters in columns 8 to 76. Column must be at least 9 for a
    // second name to exist, and below 8 the length would wrap to a huge unsigned value.
    return "unit U;\ninterface\nuses A, " + std::string(size_t(Column - 8), 'B') + ";\nimplementation\nend.\n";
}

// One add and the text it should leave. Section is 0 for the interface, 1 for the implementation
// and 2 for a program or library file. An empty After means a refusal in the tests about
// conditional blocks and includes, and is not looked at where the result is only compiled.
struct TAddCase {
    const char* Name;
    const char* File;
    std::string Before;
    std::string Unit;
    int Section;
    std::string After;
    int RightMargin = TBufferOptions::DefaultRightMargin;
};

TEST_F(AddUnit, WritesTheNameIntoItsClauseAsOneUndoStep) {
    const std::string Bs70(70, 'B'), Bs69(69, 'B');
    // The margin cases stand on both sides of the limit. Column 77 plus the three letters of Foo
    // gives 80, which still fits, while 78 plus 3 gives 81 and breaks the line. With the margin at
    // 11, "uses A, B;" has its semicolon at column 9, and 9 plus 3 is 12, so even this short line
    // breaks.
    const TAddCase Cases[] = {
        {"new interface clause right after the keyword", "U.pas", UnitWithoutClauses, "Foo", 0,
         "unit U;\ninterface\n\nuses\n  Foo;\n\nimplementation\n\nend.\n"},
        {"new implementation clause right after the keyword", "U.pas", UnitWithoutClauses, "Foo", 1,
         "unit U;\ninterface\n\nimplementation\n\nuses\n  Foo;\n\nend.\n"},
        {"semicolon at column 9: the same line", "U.pas", "unit U;\ninterface\nuses A, B;\nimplementation\nend.\n",
         "Foo", 0, "unit U;\ninterface\nuses A, B, Foo;\nimplementation\nend.\n"},
        {"77 + 3 is the margin: the same line", "U.pas", UnitWithSemicolonAt(77), "Foo", 0,
         "unit U;\ninterface\nuses A, " + Bs69 + ", Foo;\nimplementation\nend.\n"},
        {"78 + 3 passes the margin: comma, CR, two blanks", "U.pas", UnitWithSemicolonAt(78), "Foo", 0,
         "unit U;\ninterface\nuses A, " + Bs70 + ",\r  Foo;\nimplementation\nend.\n"},
        {"the right margin is the buffer's", "U.pas", "unit U;\ninterface\nuses A, B;\nimplementation\nend.\n", "Foo",
         0, "unit U;\ninterface\nuses A, B,\r  Foo;\nimplementation\nend.\n", 11},
        {"implementation clause appended", "U.pas", UnitWithBothClauses, "Bar", 1,
         "unit U;\ninterface\nuses A;\n\nimplementation\nuses Foo, B, Bar;\n\nend.\n"},
        {"program file: always a new line", "P.dpr", "program P;\nuses A;\nbegin\nend.\n", "Foo", 2,
         "program P;\nuses A,\r  Foo;\nbegin\nend.\n"},
        {"program entry with in and a brace comment: after the comment", "P.dpr",
         "program P;\nuses\n  A in 'A.pas' {FormA};\nbegin\nend.\n", "Foo", 2,
         "program P;\nuses\n  A in 'A.pas' {FormA},\r  Foo;\nbegin\nend.\n"},
        {"program without uses: before the resource directive", "P.dpr", "program P;\n{$R *.res}\nbegin\nend.\n", "Foo",
         2, "program P;\n\nuses\n  Foo;\n{$R *.res}\nbegin\nend.\n"},
        {"library heading", "L.dpr", "library L;\nbegin\nend.\n", "Foo", 2,
         "library L;\n\nuses\n  Foo;\nbegin\nend.\n"},
    };
    for (const TAddCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TSourceEditor& Editor = Open(C.File, C.Before);
        // The margin belongs to the IDE's options and not to the opened file, so it is set for
        // every case; otherwise the 11 of one case would still hold for the cases after it.
        IDE.BufferOptions()->SetRightMargin(C.RightMargin);
        TAddUnitHelper(InterfacePtr<IOTASourceEditor>(&Editor)).AddUnitToUses(C.Unit, C.Section);
        EXPECT_EQ(Visible(Text()), Visible(CRLF(C.After)));
        EXPECT_TRUE(Script.Asked.empty());
        // The first undo has to succeed and bring back the whole text, and the second has to find
        // nothing. Together they show that a new clause or a comma with its name was written as a
        // single step.
        EXPECT_TRUE(Editor.Undo());
        EXPECT_EQ(Text(), CRLF(C.Before)) << "undo restores the text byte for byte";
        EXPECT_FALSE(Editor.Undo()) << "one undo step";
    }
    IDE.BufferOptions()->SetRightMargin(TBufferOptions::DefaultRightMargin);
}

TEST_F(AddUnit, EachCallSeesTheChangesBeforeIt) {
    Open("U.pas", UnitWithoutClauses);
    // Built without an editor, the helper works on the file opened last. The same helper is kept
    // for several calls: the first creates the clause and the later ones must find it in the
    // changed buffer, not in a text remembered from before.
    TAddUnitHelper Helper;
    for (const char* Name : {"Foo", "Bar", "Baz"}) Helper.AddUnitToUses(Name, 0);
    EXPECT_EQ(Visible(Text()),
              Visible(CRLF("unit U;\ninterface\n\nuses\n  Foo, Bar, Baz;\n\nimplementation\n\nend.\n")));
    // The lone CR of a line-break separator starts a line for the next column count.
    IDE.BufferOptions()->SetRightMargin(10);
    // With the margin at 10, the semicolon after Baz is at column 15, so Qux goes to a new line.
    // That line begins after the lone CR and has its semicolon at column 5; 5 plus the four
    // letters of Quux is 9, so Quux stays on it. Counted from the last LF instead, the column
    // would be 22 and the line would break again.
    Helper.AddUnitToUses("Qux", 0);
    Helper.AddUnitToUses("Quux", 0);
    IDE.BufferOptions()->SetRightMargin(TBufferOptions::DefaultRightMargin);
    EXPECT_EQ(Visible(Text()),
              Visible(CRLF("unit U;\ninterface\n\nuses\n  Foo, Bar, Baz,\r  Qux, Quux;\n\nimplementation\n\nend.\n")));
}

// A request that must leave the source as it is, which is why there is no expected text. It serves
// both the names already used and the clauses that cannot be read.
struct TUsedCase {
    const char* Name;
    const char* File;
    std::string Source;
    std::string Unit;
    int Section;
};

TEST_F(AddUnit, AlreadyUsedLeavesWithTheNameAsWrittenAndChangesNothing) {
    // A name in the interface clause counts as used for section 1 too, since the implementation
    // sees it. Foo in an implementation clause raises the exception for section 0 only when the
    // unit has no interface clause; when it has one, the helper asks about a move instead.
    const TUsedCase Cases[] = {
        {"first clause, section 0", "U.pas", UnitWithBothClauses, "A", 0},
        {"first clause, section 1", "U.pas", UnitWithBothClauses, "A", 1},
        {"implementation clause, section 1", "U.pas", UnitWithBothClauses, "Foo", 1},
        {"letter case does not matter", "U.pas", "unit U;\ninterface\nuses SysUtils;\nimplementation\nend.\n",
         "sysutils", 0},
        {"an implementation clause alone is the first clause", "U.pas",
         "unit U;\ninterface\nimplementation\nuses Foo;\nend.\n", "Foo", 0},
        {"program file", "P.dpr", "program P;\nuses Foo in 'Foo.pas';\nbegin\nend.\n", "FOO", 2},
        {"named in a branch after the list's first semicolon", "U.pas",
         "unit U;\ninterface\nuses A, {$IFDEF X} B; {$ELSE} C; {$ENDIF}\nimplementation\nend.\n", "C", 0},
    };
    for (const TUsedCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TSourceEditor& Editor = Open(C.File, C.Source);
        TAddUnitHelper Helper{InterfacePtr<IOTASourceEditor>(&Editor)};
        try {
            Helper.AddUnitToUses(C.Unit, C.Section);
            ADD_FAILURE() << "no exception";
        } catch (const EUsesClauseErrors& E) {
            // The message repeats the name as the caller spelled it, FOO and not the Foo of the
            // source, although the search ignores letter case.
            EXPECT_EQ(E.Message(), C.Unit + " is already used in this unit");
        }
        EXPECT_EQ(Text(), CRLF(C.Source));
        EXPECT_FALSE(Editor.Undo());
        EXPECT_TRUE(Script.Asked.empty());
    }
}

TEST_F(AddUnit, ClauseErrorsOfferTheNameForTheClipboard) {
    // These sources differ in where reading stops, but all end in the same offer. A unit named
    // like a directive word, such as Message, ends the list before its name is taken, so asking
    // for Message gives the clause error and not the answer that it is already used.
    const TUsedCase Cases[] = {
        {"no implementation keyword, section 0", "U.pas", "unit U;\ninterface\nuses A;\nend.\n", "Foo", 0},
        {"no implementation keyword, section 1", "U.pas", "unit U;\ninterface\nend.\n", "Foo", 1},
        {"a keyword-named unit stops the list", "U.pas", "unit U;\ninterface\nuses A, Index;\nimplementation\nend.\n",
         "Foo", 0},
        {"a keyword-named unit is never found as used", "U.pas",
         "unit U;\ninterface\nuses Message;\nimplementation\nend.\n", "Message", 0},
        {"a list without semicolon", "U.pas", "unit U;\ninterface\nuses A\ntype T = Integer;\nimplementation\nend.\n",
         "Foo", 0},
        {"a program list read as a unit's", "U.pas", "unit U;\ninterface\nuses A in 'A.pas';\nimplementation\nend.\n",
         "Foo", 0},
        {"no program heading", "P.dpr", "uses A;\nbegin\nend.\n", "Foo", 2},
        {"no semicolon after the heading", "P.dpr", "program P\nbegin\nend.\n", "Foo", 2},
    };
    for (int Answer : {IDYES, IDNO}) {
        for (const TUsedCase& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Answer == IDYES ? ", Yes" : ", No"));
            // A known text has to be put back for each case, because a Yes leaves the unit's name
            // on the clipboard. Only then does finding "before" after a No show that nothing was
            // copied.
            Clipboard()->SetAsText("before");
            Script.Asked.clear();
            Script.Answers = {Answer};
            TSourceEditor& Editor = Open(C.File, C.Source);
            TAddUnitHelper(InterfacePtr<IOTASourceEditor>(&Editor)).AddUnitToUses(C.Unit, C.Section);
            // An ASSERT, because the lines below index the first question and must not run when
            // there is none.
            ASSERT_EQ(Script.Asked.size(), 1u);
            EXPECT_EQ(Script.Asked[0].Text, ClauseErrorOffer);
            EXPECT_EQ(Script.Asked[0].Caption, "Add Unit");
            EXPECT_EQ(Script.Asked[0].Flags, MB_YESNO | MB_ICONQUESTION);
            EXPECT_EQ(Clipboard()->AsText(), Answer == IDYES ? C.Unit : "before");
            EXPECT_EQ(Text(), CRLF(C.Source));
            EXPECT_FALSE(Editor.Undo()) << "nothing was written";
        }
    }
}

TEST_F(AddUnit, UnitOfTheImplementationClauseMovesToTheInterfaceOnYes) {
    struct TMoveCase {
        const char* Name;
        std::string Before, After;
    };
    const TMoveCase Cases[] = {
        {"first of two", UnitWithBothClauses, "unit U;\ninterface\nuses A, Foo;\n\nimplementation\nuses B;\n\nend.\n"},
        {"last of two", "unit U;\ninterface\nuses A;\nimplementation\nuses B, Foo;\nend.\n",
         "unit U;\ninterface\nuses A, Foo;\nimplementation\nuses B;\nend.\n"},
        {"the only entry takes its clause and its line along",
         "unit U;\ninterface\nuses A;\nimplementation\nuses Foo;\nend.\n",
         "unit U;\ninterface\nuses A, Foo;\nimplementation\nend.\n"},
    };
    for (const TMoveCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Script.Asked.clear();
        Script.Answers = {IDYES};
        TSourceEditor& Editor = Open("U.pas", C.Before);
        TAddUnitHelper(InterfacePtr<IOTASourceEditor>(&Editor)).AddUnitToUses("Foo", 0);
        ASSERT_EQ(Script.Asked.size(), 1u);
        EXPECT_EQ(Script.Asked[0].Text, MoveQuestion);
        EXPECT_EQ(Script.Asked[0].Caption, "Add Unit");
        EXPECT_EQ(Script.Asked[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(Visible(Text()), Visible(CRLF(C.After)));
        if (HaveFpc()) {
            EXPECT_EQ(CompileErrors({"A", "B", "Foo"}), "");
        }
        // The removal and the insertion are two steps.
        EXPECT_TRUE(Editor.Undo());
        // The move takes two undo calls, one for each clause it touched, and the one after them
        // must find nothing left. The text is compared only after both, when the two clauses are
        // back.
        EXPECT_TRUE(Editor.Undo());
        EXPECT_EQ(Text(), CRLF(C.Before));
        EXPECT_FALSE(Editor.Undo());
    }
}

// Each result compiles with the define X and without it: the list is the same under both.
const std::vector<std::string> kStubs{"A", "B", "C", "Foo", "Core.Utils", "Ui.Forms", "Forms", "Utils"};

// Does nothing, but gives LF text the same function type as WithCRLF, so the loops can list both
// styles and compare Style with one of them to label the case. The expected text is in CR LF for
// both, since the buffer holds CR LF whatever the file had.
std::string WithLF(const std::string& Text) { return Text; }
std::string WithCRLF(const std::string& Text) { return CRLF(Text); }

struct TMoveCase {
    const char* Name;
    std::string Clause;  // the implementation uses clause
    std::string After;   // what stands in its place after the move; "": refused
    std::string Asked;   // the second question, when refused
    std::string Unit = "Foo";
};

TEST_F(AddUnit, MovesOutOfTheImplementationClauseKeepEveryDirectiveAndComment) {
    // One comma has to leave with the name, and it may be reached across a comment but not across
    // a directive. In "uses B, {$IFDEF X} C, {$ENDIF} Foo;" the comma before Foo is the one after
    // C with X and the one after B without it, so no single comma can go. A line comment keeps its
    // line break: in "B // for X" the semicolon has to stay on the next line, or the comment would
    // swallow it.
    const TMoveCase Cases[] = {
        {"first, before a conditional entry", "uses Foo, {$IFDEF X} B, {$ENDIF} C;", "uses {$IFDEF X} B, {$ENDIF} C;",
         ""},
        {"middle, before a conditional entry", "uses B, Foo, {$IFDEF X} C, {$ENDIF} Utils;",
         "uses B, {$IFDEF X} C, {$ENDIF} Utils;", ""},
        {"last, after a conditional entry: no comma can go", "uses B, {$IFDEF X} C, {$ENDIF} Foo;", "", NoRemovalOffer},
        {"last, after a conditional entry with its comma inside", "uses B {$IFDEF X}, C{$ENDIF}, Foo;",
         "uses B {$IFDEF X}, C{$ENDIF};", ""},
        {"first, with an else branch after it", "uses Foo, {$IFDEF X} B {$ELSE} C {$ENDIF};",
         "uses {$IFDEF X} B {$ELSE} C {$ENDIF};", ""},
        {"used inside a conditional branch", "uses B {$IFDEF X}, Foo{$ENDIF};", "", UsedInBranchOffer},
        {"first, before a line comment", "uses\n  Foo, // for the bar\n  B;", "uses\n  // for the bar\n  B;", ""},
        {"middle, a comment after it", "uses B, Foo {note}, C;", "uses B {note}, C;", ""},
        {"last, leading comma after a line comment", "uses B // containers\n  , Foo;", "uses B // containers\n  ;", ""},
        {"last, after a line comment", "uses\n  B, // for X\n  Foo; // for Y", "uses\n  B // for X\n  ; // for Y", ""},
        {"the only entry, on lines of its own", "\nuses\n  Foo;\n", "", ""},
        {"a dotted name goes whole", "uses B, Core.Utils, C;", "uses B, C;", "", "Core.Utils"},
    };
    for (auto Style : {WithLF, WithCRLF}) {
        for (const TMoveCase& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Style == WithLF ? ", LF" : ", CR LF"));
            // The second question tells a refusal, not an empty After. The case with the only
            // entry on lines of its own has both empty: its move succeeds and nothing remains of
            // the clause.
            const bool Refused = !C.Asked.empty();
            const std::string Before = "unit U;\ninterface\nuses A;\nimplementation\n" + C.Clause + "\nend.\n";
            const std::string After =
                Refused ? Before
                        : "unit U;\ninterface\nuses A, " + C.Unit + ";\nimplementation\n" + C.After + "\nend.\n";
            Script.Asked.clear();
            // Yes accepts the move and No declines the clipboard offer that follows a refusal. A
            // move that succeeds leaves the No unused, so the queue is assigned anew for each
            // case.
            Script.Answers = {IDYES, IDNO};
            TSourceEditor& Editor = Open("U.pas", Style(Before));
            TAddUnitHelper(InterfacePtr<IOTASourceEditor>(&Editor)).AddUnitToUses(C.Unit, 0);
            ASSERT_EQ(Script.Asked.size(), Refused ? 2u : 1u);
            EXPECT_EQ(Script.Asked[0].Text, StringReplace(MoveQuestion, "Foo", C.Unit, rfReplaceAll));
            if (Refused) EXPECT_EQ(Script.Asked[1].Text, C.Asked);
            EXPECT_EQ(Visible(Text()), Visible(CRLF(After)));
            if (Refused) {
                EXPECT_FALSE(Editor.Undo()) << "nothing changed";
                continue;
            }
            if (HaveFpc()) {
                // The same buffer is compiled with and without X, as a comma lost or left over in
                // one branch shows only under the define that reads it.
                EXPECT_EQ(CompileErrors(kStubs), "");
                EXPECT_EQ(CompileErrors(kStubs, "-dX"), "");
            }
            EXPECT_TRUE(Editor.Undo());
            EXPECT_TRUE(Editor.Undo());
            EXPECT_EQ(Text(), CRLF(Before));
        }
    }
}

TEST_F(AddUnit, NoNameGoesIntoAConditionalBranch) {
    // What counts is a block that holds the clause but not the keyword of its section: a name put
    // there would be missing under the other defines. A block around the whole unit is no
    // obstacle, because the section disappears together with its clause, and neither is a block
    // that is closed again before the list's semicolon.
    const TAddCase Cases[] = {
        {"interface clause inside ifdef", "U.pas",
         "unit U;\ninterface\n{$ifdef X} uses A; {$endif}\nimplementation\nend.\n", "Foo", 0, ""},
        {"implementation clause inside ifndef", "U.pas",
         "unit U;\ninterface\nimplementation\n{$IFNDEF X}\nuses A;\n{$ENDIF}\nend.\n", "Foo", 1, ""},
        {"program clause inside if", "P.dpr", "program P;\n{$IF defined(X)}\nuses A;\n{$IFEND}\nbegin\nend.\n", "Foo",
         2, ""},
        {"branches closed inside the list", "U.pas",
         "unit U;\ninterface\nuses A {$IFDEF X}, B{$ENDIF};\nimplementation\nend.\n", "Foo", 0,
         "unit U;\ninterface\nuses A {$IFDEF X}, B{$ENDIF}, Foo;\nimplementation\nend.\n"},
        {"a clause with a branch for each define", "U.pas",
         "unit U;\ninterface\nuses {$IFDEF X} B, {$ELSE} C, {$ENDIF} A;\nimplementation\nend.\n", "Foo", 0,
         "unit U;\ninterface\nuses {$IFDEF X} B, {$ELSE} C, {$ENDIF} A, Foo;\nimplementation\nend.\n"},
        {"a branch around the whole unit", "U.pas",
         "{$IFNDEF Y}\nunit U;\ninterface\nuses A;\nimplementation\nend.\n{$ENDIF}\n", "Foo", 0,
         "{$IFNDEF Y}\nunit U;\ninterface\nuses A, Foo;\nimplementation\nend.\n{$ENDIF}\n"},
    };
    for (auto Style : {WithLF, WithCRLF}) {
        for (const TAddCase& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Style == WithLF ? ", LF" : ", CR LF"));
            Script.Asked.clear();
            // Yes is given so that a refusal puts the unit's name on the clipboard, which the
            // check below reads. The cases that succeed ask nothing and leave it in the queue.
            Script.Answers = {IDYES};
            Clipboard()->SetAsText("before");
            TSourceEditor& Editor = Open(C.File, Style(C.Before));
            TAddUnitHelper(InterfacePtr<IOTASourceEditor>(&Editor)).AddUnitToUses(C.Unit, C.Section);
            if (C.After.empty()) {
                ASSERT_EQ(Script.Asked.size(), 1u);
                EXPECT_EQ(Script.Asked[0].Text, InsideBranchOffer);
                EXPECT_EQ(Clipboard()->AsText(), C.Unit);
                EXPECT_EQ(Text(), CRLF(C.Before));
                EXPECT_FALSE(Editor.Undo());
                continue;
            }
            EXPECT_TRUE(Script.Asked.empty());
            EXPECT_EQ(Visible(Text()), Visible(CRLF(C.After)));
            if (HaveFpc()) {
                EXPECT_EQ(CompileErrors(kStubs), "");
                EXPECT_EQ(CompileErrors(kStubs, "-dX"), "");
            }
        }
    }
}

TEST_F(AddUnit, AListEndingInsideABlockTakesTheNameWhereEveryDefineReadsIt) {
    struct TCase {
        const char* Name;
        const char* File;
        std::string Clause;  // the interface uses clause, or the program's
        std::string After;   // "": refused
        int RightMargin = TBufferOptions::DefaultRightMargin;
    };
    // Every way through the blocks must read the new name with a correct comma. A block without
    // else counts as one that may be skipped, even when {$IFDEF X} is followed by {$IFNDEF X}; the
    // conditions are not related to each other. Hence the refusals: if neither X nor Y holds in
    // the nested case, "uses Foo," would be followed by no name at all.
    const TCase Cases[] = {
        {"the end in the else branch: after the last entry outside", "U.pas",
         "uses A, {$IFDEF X} B; {$ELSE} C; {$ENDIF}", "uses A, Foo, {$IFDEF X} B; {$ELSE} C; {$ENDIF}"},
        {"commas at the front of the branches", "U.pas", "uses A, B {$IFDEF X}, C; {$ELSE}; {$ENDIF}",
         "uses A, B, Foo {$IFDEF X}, C; {$ELSE}; {$ENDIF}"},
        {"a comment after the entry stays after the name", "U.pas", "uses A {for B} {$IFDEF X}, B; {$ELSE}; {$ENDIF}",
         "uses A, Foo {for B} {$IFDEF X}, B; {$ELSE}; {$ENDIF}"},
        {"opening with a block and no entry outside: right after uses", "U.pas",
         "uses\n  {$IFDEF X} A; {$ELSE} B; {$ENDIF}", "uses Foo,\n  {$IFDEF X} A; {$ELSE} B; {$ENDIF}"},
        {"opening with a block, an entry outside after it", "U.pas",
         "uses {$IFDEF X} A, {$ENDIF} B {$IFDEF Y}, C; {$ELSE}; {$ENDIF}",
         "uses {$IFDEF X} A, {$ENDIF} B, Foo {$IFDEF Y}, C; {$ELSE}; {$ENDIF}"},
        {"opening with a block, the end outside: at the end", "U.pas", "uses {$IFDEF X}A,{$ENDIF} B;",
         "uses {$IFDEF X}A,{$ENDIF} B, Foo;"},
        {"nested blocks", "U.pas", "uses A, {$IFDEF X} {$IFDEF Y} B; {$ELSE} C; {$ENDIF} {$ELSE} Utils; {$ENDIF}",
         "uses A, Foo, {$IFDEF X} {$IFDEF Y} B; {$ELSE} C; {$ENDIF} {$ELSE} Utils; {$ENDIF}"},
        {"if, elseif, else and ifend", "U.pas",
         "uses A {$IF defined(X)}, B; {$ELSEIF defined(Y)}, C; {$ELSE}; {$IFEND}",
         "uses A, Foo {$IF defined(X)}, B; {$ELSEIF defined(Y)}, C; {$ELSE}; {$IFEND}"},
        {"ifndef opening the list", "U.pas", "uses {$IFNDEF X} A, B; {$ELSE} C; {$ENDIF}",
         "uses Foo, {$IFNDEF X} A, B; {$ELSE} C; {$ENDIF}"},
        {"past the margin after an entry: comma, CR, two blanks", "U.pas", "uses A, {$IFDEF X} B; {$ELSE} C; {$ENDIF}",
         "uses A,\r  Foo, {$IFDEF X} B; {$ELSE} C; {$ENDIF}", 8},
        {"past the margin after uses: CR, two blanks", "U.pas", "uses {$IFDEF X} A; {$ELSE} B; {$ENDIF}",
         "uses\r  Foo, {$IFDEF X} A; {$ELSE} B; {$ENDIF}", 6},
        {"program file: a line of its own", "P.dpr", "uses A, {$IFDEF X} B; {$ELSE} C; {$ENDIF}",
         "uses A,\r  Foo, {$IFDEF X} B; {$ELSE} C; {$ENDIF}"},
        {"a block without else may be passed over: after A not every way reads a comma, all read A", "U.pas",
         "uses A {$IFDEF X}, B; {$ENDIF} {$IFNDEF X}; {$ENDIF}",
         "uses Foo, A {$IFDEF X}, B; {$ENDIF} {$IFNDEF X}; {$ENDIF}"},
        {"each entry in a block without else: refused", "U.pas", "uses {$IFDEF X} A; {$ENDIF} {$IFNDEF X} B; {$ENDIF}",
         ""},
        {"nested, a way reading no name: refused", "U.pas",
         "uses {$IFDEF X} A; {$ELSE} {$IFDEF Y} B; {$ENDIF} {$ENDIF}", ""},
    };
    for (auto Style : {WithLF, WithCRLF}) {
        for (const TCase& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Style == WithLF ? ", LF" : ", CR LF"));
            const bool Program = IsProgramFileName(C.File);
            // Builds the source around a clause in the frame that fits the file's kind. The text
            // before and the expected text both come from here, so they can differ in the clause
            // alone.
            auto Source = [&](const std::string& Clause) {
                return Program ? "program P;\n" + Clause + "\nbegin\nend.\n"
                               : "unit U;\ninterface\n" + Clause + "\nimplementation\nend.\n";
            };
            Script.Asked.clear();
            Script.Answers = {IDNO};
            TSourceEditor& Editor = Open(C.File, Style(Source(C.Clause)));
            IDE.BufferOptions()->SetRightMargin(C.RightMargin);
            TAddUnitHelper(InterfacePtr<IOTASourceEditor>(&Editor)).AddUnitToUses("Foo", Program ? 2 : 0);
            // Reset directly after the add and ahead of the checks, since a failed ASSERT below
            // leaves the test at once.
            IDE.BufferOptions()->SetRightMargin(TBufferOptions::DefaultRightMargin);
            if (C.After.empty()) {
                ASSERT_EQ(Script.Asked.size(), 1u);
                EXPECT_EQ(Script.Asked[0].Text, NoPlaceReadByAllOffer);
                EXPECT_EQ(Text(), CRLF(Source(C.Clause)));
                EXPECT_FALSE(Editor.Undo());
                continue;
            }
            EXPECT_TRUE(Script.Asked.empty());
            EXPECT_EQ(Visible(Text()), Visible(CRLF(Source(C.After))));
            // Some cases nest a block on Y in one on X, so the four combinations are needed to
            // have the compiler read every branch.
            if (HaveFpc())
                for (const char* Defines : {"", "-dX", "-dY", "-dX -dY"})
                    EXPECT_EQ(CompileErrors(kStubs, Defines), "") << Defines;
            EXPECT_TRUE(Editor.Undo());
            EXPECT_EQ(Text(), CRLF(Source(C.Clause)));
        }
    }
}

// The move has to choose its place by the same rule as a plain add: the list ends in both
// branches, so Foo goes after A, ahead of the block. The implementation clause, which held only
// Foo, goes with its line.
TEST_F(AddUnit, AMoveIntoAnInterfaceListEndingInsideABlockGoesWhereEveryDefineReadsIt) {
    const std::string Before =
        "unit U;\ninterface\nuses A, {$IFDEF X} B; {$ELSE} C; {$ENDIF}\nimplementation\nuses Foo;\nend.\n";
    TSourceEditor& Editor = Open("U.pas", Before);
    Script.Answers = {IDYES};
    TAddUnitHelper().AddUnitToUses("Foo", 0);
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].Text, MoveQuestion);
    EXPECT_EQ(
        Visible(Text()),
        Visible(CRLF("unit U;\ninterface\nuses A, Foo, {$IFDEF X} B; {$ELSE} C; {$ENDIF}\nimplementation\nend.\n")));
    if (HaveFpc())
        for (const char* Defines : {"", "-dX"}) EXPECT_EQ(CompileErrors(kStubs, Defines), "") << Defines;
    EXPECT_TRUE(Editor.Undo());
    EXPECT_TRUE(Editor.Undo());
    EXPECT_EQ(Text(), CRLF(Before));
}

TEST_F(AddUnit, NoNewClauseBeforeAnIncludedFileThatMayHoldOne) {
    // A uses clause can stand only at the start of its section, so an include matters just when
    // nothing was declared before it. Other directives ahead of it, such as {$linklib lber}, do
    // not end the search, while {$I+} is a switch and brings in no file. After "const C = 1;" an
    // included file can no longer supply the clause.
    const TAddCase Cases[] = {
        {"interface begins with an include", "U.pas",
         "unit U;\ninterface\n{$linklib lber}\n{$include lber_types.inc}\nimplementation\nend.\n", "Foo", 0, ""},
        {"program heading followed by an include", "P.dpr", "program P;\n{$I uses.inc}\nbegin\nend.\n", "Foo", 2, ""},
        {"a switch is no include", "U.pas", "unit U;\ninterface\n{$I+}\nimplementation\nend.\n", "Foo", 0,
         "unit U;\ninterface\n\nuses\n  Foo;\n{$I+}\nimplementation\nend.\n"},
        {"an include after the first declaration", "U.pas",
         "unit U;\ninterface\nconst C = 1;\n{$I more.inc}\nimplementation\nend.\n", "Foo", 0,
         "unit U;\ninterface\n\nuses\n  Foo;\nconst C = 1;\n{$I more.inc}\nimplementation\nend.\n"},
    };
    for (const TAddCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Script.Asked.clear();
        Script.Answers = {IDNO};
        TSourceEditor& Editor = Open(C.File, C.Before);
        TAddUnitHelper(InterfacePtr<IOTASourceEditor>(&Editor)).AddUnitToUses(C.Unit, C.Section);
        if (C.After.empty()) {
            ASSERT_EQ(Script.Asked.size(), 1u);
            EXPECT_EQ(Script.Asked[0].Text, IncludedClauseOffer);
            EXPECT_EQ(Text(), CRLF(C.Before));
            EXPECT_FALSE(Editor.Undo());
        } else {
            EXPECT_TRUE(Script.Asked.empty());
            EXPECT_EQ(Visible(Text()), Visible(CRLF(C.After)));
        }
    }
}

TEST_F(AddUnit, AMoveIntoAnInterfaceClauseInsideABranchRemovesNothing) {
    const std::string Source = "unit U;\ninterface\n{$IFDEF X}\nuses A;\n{$ENDIF}\nimplementation\nuses Foo;\nend.\n";
    TSourceEditor& Editor = Open("U.pas", Source);
    // The first answer agrees to the move and the second declines the clipboard. The undo check at
    // the end then shows that Foo was not even removed and put back: the place in the interface
    // has to be found before the implementation clause is touched.
    Script.Answers = {IDYES, IDNO};
    TAddUnitHelper().AddUnitToUses("Foo", 0);
    ASSERT_EQ(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[1].Text, InsideBranchOffer);
    EXPECT_EQ(Text(), CRLF(Source));
    EXPECT_FALSE(Editor.Undo());
}

// A name is compared with a whole dotted entry, not with its last part. Asking for Forms beside
// Ui.Forms therefore adds a second entry, and Utils is added to the interface without a question
// although the implementation uses Core.Utils.
TEST_F(AddUnit, DottedNamesAreUsedOnlyAsAWhole) {
    struct TCase {
        const char* Name;
        std::string Before;
        std::string Unit;
        std::string After;  // "": already used
        bool MoveQuestion = false;
    };
    const TCase Cases[] = {
        {"Forms is not Ui.Forms", "unit U;\ninterface\nuses Ui.Forms;\nimplementation\nend.\n", "Forms",
         "unit U;\ninterface\nuses Ui.Forms, Forms;\nimplementation\nend.\n"},
        {"the dotted name in another letter case is used",
         "unit U;\ninterface\nuses Core.Utils;\nimplementation\nend.\n", "core.utils", ""},
        {"Utils is not moved for Core.Utils", "unit U;\ninterface\nuses A;\nimplementation\nuses Core.Utils;\nend.\n",
         "Utils", "unit U;\ninterface\nuses A, Utils;\nimplementation\nuses Core.Utils;\nend.\n"},
        {"the dotted name itself is moved",
         "unit U;\ninterface\nuses A;\nimplementation\nuses Utils, Core.Utils;\nend.\n", "Core.Utils",
         "unit U;\ninterface\nuses A, Core.Utils;\nimplementation\nuses Utils;\nend.\n", true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Script.Asked.clear();
        Script.Answers = {IDYES};
        Open("U.pas", C.Before);
        if (C.After.empty()) {
            // Every helper in this test is built without an editor, so the file just opened has to
            // be the front one for the exception and the unchanged text to concern the same
            // source.
            EXPECT_THROW(TAddUnitHelper().AddUnitToUses(C.Unit, 0), EUsesClauseErrors);
            EXPECT_EQ(Text(), CRLF(C.Before));
            continue;
        }
        TAddUnitHelper().AddUnitToUses(C.Unit, 0);
        EXPECT_EQ(Script.Asked.size(), C.MoveQuestion ? 1u : 0u);
        EXPECT_EQ(Visible(Text()), Visible(CRLF(C.After)));
        if (HaveFpc()) EXPECT_EQ(CompileErrors(kStubs), "");
    }
}

TEST_F(AddUnit, AMoveIntoAnInterfaceListThatCannotTakeItRemovesNothing) {
    const std::string Source = "unit U;\ninterface\nuses A, Index;\nimplementation\nuses Foo;\nend.\n";
    TSourceEditor& Editor = Open("U.pas", Source);
    // The interface list cannot be read past Index, so the move that was agreed to turns into the
    // clause error offer. The second Yes copies the name, which shows that the offer works even
    // when it comes in the middle of a move.
    Script.Answers = {IDYES, IDYES};
    Clipboard()->SetAsText("before");
    TAddUnitHelper().AddUnitToUses("Foo", 0);
    ASSERT_EQ(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[0].Text, MoveQuestion);
    EXPECT_EQ(Script.Asked[1].Text, ClauseErrorOffer);
    EXPECT_EQ(Clipboard()->AsText(), "Foo");
    EXPECT_EQ(Text(), CRLF(Source)) << "the unit stays where it was used";
    EXPECT_FALSE(Editor.Undo());
}

TEST_F(AddUnit, NoToTheMoveSkipsTheUnitCancelEndsTheCommand) {
    Open("U.pas", UnitWithBothClauses);
    TAddUnitHelper Helper;
    // The two answers serve the first and third calls. Bar is in neither clause, so the call
    // between asks nothing and IDCANCEL waits for the second question about Foo.
    Script.Answers = {IDNO, IDCANCEL};
    Helper.AddUnitToUses("Foo", 0);
    EXPECT_EQ(Text(), CRLF(UnitWithBothClauses));
    Helper.AddUnitToUses("Bar", 0);
    EXPECT_EQ(Text(), CRLF("unit U;\ninterface\nuses A, Bar;\n\nimplementation\nuses Foo, B;\n\nend.\n"));
    const std::string Added = Text();
    // No only skips the unit, so the helper stays usable for the next one, while Cancel leaves
    // through EAbort and so ends a caller's loop over several units. What was added before the
    // cancel stays in the buffer.
    EXPECT_THROW(Helper.AddUnitToUses("Foo", 0), EAbort);
    EXPECT_EQ(Text(), Added);
    EXPECT_EQ(Script.Asked.size(), 2u);
}

TEST_F(AddUnit, EditedFilesStillCompile) {
    if (!HaveFpc()) GTEST_SKIP() << "no Free Pascal compiler";
    // The last text is empty because this test leaves the wording of the result to others and asks
    // only whether the compiler accepts it, which is also why it is skipped altogether where there
    // is none.
    const TAddCase Cases[] = {
        {"new interface clause", "U.pas", UnitWithoutClauses, "Foo", 0, ""},
        {"new implementation clause", "U.pas", UnitWithoutClauses, "Foo", 1, ""},
        {"line break after the margin", "U.pas", "unit U;\ninterface\nuses A, B;\nimplementation\nend.\n", "Foo", 0, "",
         11},
        {"program entry with in and a comment", "P.dpr", "program P;\nuses\n  A in 'A.pas' {FormA};\nbegin\nend.\n",
         "Foo", 2, ""},
        {"program before its resource directive", "P.dpr", "program P;\n{$R *.res}\nbegin\nend.\n", "Foo", 2, ""},
    };
    for (const TAddCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Open(C.File, C.Before);
        IDE.BufferOptions()->SetRightMargin(C.RightMargin);
        TAddUnitHelper().AddUnitToUses(C.Unit, C.Section);
        EXPECT_EQ(CompileErrors({"A", "B", "Foo"}), "");
    }
    IDE.BufferOptions()->SetRightMargin(TBufferOptions::DefaultRightMargin);
}

TEST_F(AddUnit, DefaultSectionByFileAndCursor) {
    const std::string Source = "unit U;\ninterface\nuses A;\n  implementation\nend.\n";
    // The offset is taken from the CR LF text, as positions count in the buffer and not in the
    // source written here. The two blanks before the keyword matter: Keyword - 1 is then on the
    // same line, so the cases tell the cursor's column and not just its line.
    const int Keyword = int(CRLF(Source).find("implementation"));
    struct TCase {
        const char* Name;
        const char* File;
        std::string Source;
        int CursorOffset;
        int Section;
    };
    const TCase Cases[] = {
        {"on the keyword's first character", "U.pas", Source, Keyword, 1},
        {"one character before it", "U.pas", Source, Keyword - 1, 0},
        {"in the heading", "U.pas", Source, 2, 0},
        {"at the end", "U.pas", Source, int(CRLF(Source).size()), 1},
        {"no implementation keyword", "V.pas", "unit V;\ninterface\nend.\n", 20, 0},
        {"a program file, whatever the cursor", "Main.DPR", Source, Keyword, 2},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Open(C.File, C.Source);
        InterfacePtr<IOTAEditView> View = Module->SourceEditor().GetTopView();
        // The cursor is set by column and line as the editor shows them, so the offset is turned
        // into a character position first and then, with false as the direction, into an edit
        // position.
        TOTACharPos CharPos = View->PosToCharPos(C.CursorOffset);
        TOTAEditPos EditPos;
        View->ConvertPos(false, EditPos, CharPos);
        View->SetCursorPos(EditPos);
        // The last case gives a unit's source to a file ending in .DPR and expects 2, so the file
        // name decides before the cursor is considered, in any letter case.
        EXPECT_EQ(TAddUnitHelper().GetDefaultSection(), C.Section);
    }
}

TEST_F(AddUnit, AssertionsWithoutAnEditorAndForAnUnknownSection) {
    try {
        // This must run before any file is opened: the constructor itself asserts when there is no
        // editor to work on. The second half needs an open file, so that the assertion there can
        // come only from section 3, outside the range 0 to 2.
        TAddUnitHelper Helper;
        ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed& E) {
        EXPECT_EQ(E.Message(), "Assertion failure (uAddUnitHelper)");
    }
    Open("U.pas", UnitWithoutClauses);
    EXPECT_THROW(TAddUnitHelper().AddUnitToUses("Foo", 3), EAssertionFailed);
    EXPECT_EQ(Text(), CRLF(UnitWithoutClauses));
    EXPECT_TRUE(Script.Asked.empty());
}

}  // namespace
