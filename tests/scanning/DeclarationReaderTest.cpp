// The declaration reader: what a unit's interface part declares, of every kind, and where.
#include "scanning/DeclarationReader.h"
#include "tests/scanning/ScanningTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// One declaration as "kind Name line,column", with " conditional" and " in FILE" where they apply.
std::string Describe(const TUnitDeclarations& Unit, const TDeclaration& D) {
    std::string S = std::string(DeclarationKindName(D.Kind)) + " " + D.Name + " " + std::to_string(D.Line) + "," +
                    std::to_string(D.Column);
    if (D.Conditional) S += " conditional";
    // File is an index into Unit.Files, where entry 0 is the unit itself. A declaration of the
    // unit therefore prints no file, and one from an include prints the path under which that file
    // was read.
    if (D.File != 0) S += " in " + Unit.Files[size_t(D.File)];
    return S;
}

// Keeps the order of Unit.Declarations, so the tests compare order as well as content. The forward
// class case depends on it: TNode stands first, where it was first named, yet carries 6,3, the
// place of its body, ahead of TNodes at 5,3.
std::vector<std::string> Describe(const TUnitDeclarations& Unit) {
    std::vector<std::string> Result;
    for (const TDeclaration& D : Unit.Declarations) Result.push_back(Describe(Unit, D));
    return Result;
}

// Stands in for the disk with a map from path to text. Paths are compared as plain strings, so a
// test must spell a key exactly as the reader puts it together, for example "/src/inc/types.inc".
// With an empty map no include can be found, and trying one would show up in the note.
TDeclarationSource FilesIn(const std::map<std::string, std::string>& Files, std::vector<std::string> IncludePath = {}) {
    TDeclarationSource Source;
    Source.IncludePath = std::move(IncludePath);
    // The lambda captures a copy of Files. The callers pass temporaries, which are gone by the
    // time the reader calls ReadFile, so a capture by reference would dangle.
    Source.ReadFile = [Files](const std::string& Path, std::string& Text) {
        const auto Found = Files.find(Path);
        if (Found == Files.end()) return false;
        Text = Found->second;
        return true;
    };
    return Source;
}

// One row of the table: the text of an interface part and the declarations expected from it, in
// the form and order that Describe gives.
struct TCase {
    const char* Description;
    const char* Interface;  // what follows "unit U;\ninterface\n", on line 3 on
    std::vector<std::string> Expected;
};

// The two heading lines put before each text make its first line number 3. When a fixture gains or
// loses a line, the positions after it must be counted again. What lies inside a type is not
// listed: TShape has a field, a nested type and a method, but gives one entry. Enumeration members
// are listed after the type or variable that introduces them, also when the enumeration is
// anonymous.
const TCase Cases[] = {
    {"a class, a record and an enumeration with its members",
     "type\n  TShape = class(TObject)\n    FName: string;\n    type TInner = record X: Integer; end;\n"
     "    procedure Draw; virtual;\n  end;\n  TPoint = packed record X, Y: Integer; end;\n"
     "  TColour = (clRed, clGreen = 2, clBlue);\n",
     {"type TShape 4,3", "type TPoint 9,3", "type TColour 10,3", "enum member clRed 10,14", "enum member clGreen 10,21",
      "enum member clBlue 10,34"}},
    {"constants, typed constants and resource strings",
     "const\n  MaxSize = 10;\n  Origin: array[0..1] of Integer = (0, 0);\n  Rec: TRec = (A: 1; B: 2);\n"
     "resourcestring\n  SHello = 'Hello';\n",
     {"constant MaxSize 4,3", "constant Origin 5,3", "constant Rec 6,3", "resourcestring SHello 8,3"}},
    {"variables in a list, thread variables and an anonymous enumeration",
     "var\n  A, B: Integer;\n  Mode: (mdOff, mdOn);\n  Ext: cint; cvar; external;\nthreadvar\n  Local: Pointer;\n",
     {"variable A 4,3", "variable B 4,6", "variable Mode 5,3", "enum member mdOff 5,10", "enum member mdOn 5,17",
      "variable Ext 6,3", "threadvar Local 8,3"}},
    {"overloads once, directives passed over, an operator left out",
     "function IfThen(B: Boolean; T, F: Integer): Integer; overload; inline;\n"
     "function IfThen(B: Boolean; const T, F: string): string; overload;\n"
     "procedure Beep; external 'libc' name 'beep';\noperator := (A: Integer): TFoo;\n"
     "procedure Done; deprecated 'use Finish';\n",
     {"function IfThen 3,10", "procedure Beep 5,11", "procedure Done 7,11"}},
    {"a property of the unit",
     "function GetLevel: Integer;\nproperty Level: Integer read GetLevel;\n",
     {"function GetLevel 3,10", "property Level 4,10"}},
    {"generics in both spellings, a generic routine",
     "type\n  generic TList<T> = class\n    FItems: array of T;\n  end;\n"
     "  TMap<K, V: class> = class(TObject) end;\n  TIntList = specialize TList<Integer>;\n"
     "generic function Max<T>(A, B: T): T;\n",
     {"type TList 4,11", "type TMap 7,3", "type TIntList 8,3", "function Max 9,18"}},
    {"a forward class counted once, where its body is",
     "type\n  TNode = class;\n  TNodes = array of TNode;\n  TNode = class\n    Next: TNode;\n  end;\n",
     {"type TNode 6,3", "type TNodes 5,3"}},
    {"class forms without a body: of, a parent alone, an interface",
     "type\n  TShapeClass = class of TShape;\n  EMine = class(Exception);\n  IThing = interface\n"
     "    ['{00000000-0000-0000-0000-000000000000}']\n    function Name: string;\n  end;\n"
     "  TProc = procedure(Sender: TObject) of object;\n  TLater = Integer;\n",
     {"type TShapeClass 4,3", "type EMine 5,3", "type IThing 6,3", "type TProc 10,3", "type TLater 11,3"}},
    {"class methods, helpers and variant records keep their ends apart",
     "type\n  TA = class\n    class procedure Make;\n    class var Count: Integer;\n  end;\n"
     "  TH = class helper for TA\n    procedure Go;\n  end;\n"
     "  TV = record\n    case Integer of\n      0: (I: Integer);\n      1: (R: record A, B: Byte; end);\n  end;\n"
     "  TZ = Byte;\n",
     {"type TA 4,3", "type TH 8,3", "type TV 11,3", "type TZ 16,3"}},
    {"a type helper's body and a set of an anonymous enumeration",
     "type\n  TStringHelper = type helper for AnsiString\n    function Trim: string;\n  end;\n"
     "  TState = set of (stLoading, stReading);\nprocedure FreeAndNil(var Obj);\n",
     {"type TStringHelper 4,3", "type TState 7,3", "enum member stLoading 7,20", "enum member stReading 7,31",
      "procedure FreeAndNil 8,11"}},
    {"directive words as names",
     "var\n  Name, Index: Integer;\nconst\n  Default = 1;\nprocedure Message(const S: string);\n",
     {"variable Name 4,3", "variable Index 4,9", "constant Default 6,3", "procedure Message 7,11"}},
    {"conditional declarations from every branch, and after the block unconditional",
     "{$IFDEF UNIX}\nconst PathDelim = '/';\n{$ELSE}\nconst PathDelim = '\\'; DriveDelim = ':';\n{$ENDIF}\n"
     "var Both: Integer;\n",
     {"constant PathDelim 4,7 conditional", "constant DriveDelim 6,24 conditional", "variable Both 8,5"}},
    {"a declaration made under every branch counts as made without one",
     "{$IFDEF A}\nprocedure P;\n{$ENDIF}\nprocedure P(X: Integer);\n",
     {"procedure P 4,11"}},
    {"the implementation part declares nothing for the unit",
     "procedure Shown;\nimplementation\nprocedure Hidden;\nbegin end;\nend.\n",
     {"procedure Shown 3,11"}},
    {"uses clause and comments passed over",
     "uses Classes, { type TNot = Integer; } SysUtils;\n// var Nope: Integer;\ntype TYes = (* var X: Integer; *) "
     "Byte;\n",
     {"type TYes 5,6"}},
};

class DeclarationTable : public ::testing::TestWithParam<TCase> {};

// The expected positions are the same for the three styles, so a CR LF pair has to count as one
// line end and a lone CR as one too. The empty note shows that nothing was passed over on the way.
TEST_P(DeclarationTable, InEveryLineEndStyle) {
    for (const TLineEnd LineEnd : {TLineEnd::LF, TLineEnd::CRLF, TLineEnd::CR}) {
        // The heading is joined on before the conversion, so that the text has one line-end style
        // throughout.
        const std::string Text = WithLineEnds(std::string("unit U;\ninterface\n") + GetParam().Interface, LineEnd);
        const TUnitDeclarations Unit = ReadDeclarations("/src/u.pas", Text, FilesIn({}));
        EXPECT_EQ(Describe(Unit), GetParam().Expected) << LineEndName(LineEnd);
        EXPECT_EQ(Unit.Note, "") << LineEndName(LineEnd);
    }
}

// GoogleTest wants names unique within the suite, and CaseName turns everything but letters and
// digits into "_". Two descriptions that differ in punctuation alone would collide.
INSTANTIATE_TEST_SUITE_P(Kinds, DeclarationTable, ::testing::ValuesIn(Cases),
                         [](const auto& Info) { return CaseName(Info.param.Description); });

TEST(DeclarationReader, IncludeFilesAsTheCompilerFindsThem) {
    // Beside the including file first (the nested one beside the include, not the unit), then
    // the include path; a name without an extension also with .inc.
    const auto Source = FilesIn({{"/src/inc/types.inc", "type\n  TFromInc = Integer;\n{$I nested.inc}\n"},
                                 {"/src/inc/nested.inc", "  TNested = Byte;\n"},
                                 {"/src/nested.inc", "  TWrong = Byte;\n"},
                                 {"/lib/consts.inc", "const FromPath = 1;\n"},
                                 {"/src/consts.inc", "const Shadowed = 1;\n"}},
                                {"/elsewhere", "/lib"});
    // types.inc ends inside its type section and nested.inc has no "type" of its own, so TNested
    // is a type only if the section carries on across the file boundary. "consts" lacks an
    // extension and is found beside the unit before /lib is tried. {$I %DATE%} names no file and
    // must leave no note.
    const std::string Unit =
        "unit U;\ninterface\n{$I inc/types.inc}\n{$INCLUDE 'consts'}\n{$I %DATE%}\n{$I missing.inc}\nvar After: "
        "Integer;\nimplementation\n{$I /never.inc}\nend.\n";
    TUnitDeclarations Read = ReadDeclarations("/src/u.pas", Unit, Source);
    EXPECT_EQ(Describe(Read), (std::vector<std::string>{
                                  "type TFromInc 2,3 in /src/inc/types.inc", "type TNested 1,3 in /src/inc/nested.inc",
                                  "constant Shadowed 1,7 in /src/consts.inc", "variable After 7,5"}));
    // An exact comparison: /never.inc does not exist either, but it stands after "implementation",
    // where the reader no longer follows includes, so it must not be mentioned.
    EXPECT_EQ(Read.Note, "include file missing.inc not found");
    EXPECT_EQ(Read.UnitName, "U");
}

TEST(DeclarationReader, AnIncludeLoopEndsWithANote) {
    const auto Source = FilesIn({{"/src/self.inc", "const Again = 1;\n{$I self.inc}\n"},
                                 {"/src/twice.inc", "const Twice = 1;\n{$I twice.inc}\n{$I twice.inc}\n"}});
    const TUnitDeclarations Read = ReadDeclarations("/src/u.pas", "unit U;\ninterface\n{$I self.inc}\n", Source);
    // The file is read at several depths, but a name declared again counts once, as with
    // overloads.
    EXPECT_EQ(Describe(Read), (std::vector<std::string>{"constant Again 1,7 in /src/self.inc"}));
    EXPECT_EQ(Read.Note, "includes nested too deep at self.inc");
    // Each level twice would be 2^16 files.
    const TUnitDeclarations Twice = ReadDeclarations("/src/u.pas", "unit U;\ninterface\n{$I twice.inc}\n", Source);
    EXPECT_EQ(Twice.Files.size(), 257u);  // the unit and 256
    // Looks for a part of the note, because the note may hold other messages beside this one.
    EXPECT_NE(Twice.Note.find("more than 256 include files; twice.inc and the rest passed over"), std::string::npos)
        << Twice.Note;
}

TEST(DeclarationReader, WhatIsNoUnitDeclaresNothing) {
    struct {
        const char* Description;
        // A std::string, since the binary row needs an explicit length: built from a plain char
        // pointer, the text would end at its NUL byte and look like an ordinary unit.
        std::string Text;
        std::string Note;
    } const Rows[] = {
        {"a program", "program P;\nvar X: Integer;\nbegin end.\n", ""},
        {"an include file", "const X = 1;\n", ""},
        {"a binary file", std::string("unit U;\ninterface\nvar X: Integer;\0\x01\x02", 35),
         "/src/u.pas passed over: a binary file"},
        {"a huge file", "unit U;\ninterface\nvar X: Integer;\n" + std::string(MaxDeclarationText, ' '),
         "/src/u.pas passed over: larger than 16 MB"},
        {"a unit without an interface part", "unit U;\nvar X: Integer;\n", "no interface part"},
        {"an unclosed comment", "unit U;\ninterface\n{ var X: Integer;\n", ""},
    };
    for (const auto& Row : Rows) {
        const TUnitDeclarations Read = ReadDeclarations("/src/u.pas", Row.Text, FilesIn({}));
        EXPECT_TRUE(Read.Declarations.empty()) << Row.Description;
        // A file that is passed over gives no unit name even though its text starts with "unit
        // U;". The rows without an interface part or with an unclosed comment were read, so they
        // do give "U".
        EXPECT_EQ(Read.UnitName,
                  Row.Text.starts_with("unit U;") && Row.Note.find("passed over") == std::string::npos ? "U" : "")
            << Row.Description;
        EXPECT_EQ(Read.Note, Row.Note) << Row.Description;
    }
}

TEST(DeclarationReader, FirstUseOfAnIdentifier) {
    const std::string Text =
        "unit TStrings;\ninterface\nuses Classes, TStringList;\n{ TStringList }\n"
        "var L: tstringlist;\nimplementation\nend.\n";
    // StartOf minds letter case, so the lower-case word marks the use in the var line and not the
    // uses clause or the comment, which write TStringList. FirstUseOf itself must ignore case and
    // skip those two places.
    EXPECT_EQ(FirstUseOf(Text, "TStringList"), StartOf(Text, "tstringlist"));
    // The unit's own name in its heading is no use, and neither is a name that stands in the uses
    // clause alone.
    EXPECT_EQ(FirstUseOf(Text, "TStrings"), -1);
    EXPECT_EQ(FirstUseOf(Text, "Classes"), -1);
    EXPECT_EQ(FirstUseOf(Text, "Nowhere"), -1);
}

}  // namespace
