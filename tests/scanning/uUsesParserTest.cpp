// The uses-clause locator: line comments end at an LF, and GetUnitRemovalRange leaves a valid list.
// Every fixture is written with "\n" and run with LF, CR LF and CR-only line ends; the expected
// positions are marks on words of the fixture, found in the text of each style.

#include "scanning/uUsesParser.h"
#include "tests/scanning/ScanningTestSupport.h"

#include <tuple>

namespace {

// A position given by a word of the fixture: its Nth occurrence (case-sensitive), its start
// or its end; no word: -1.
struct TMark {
    const char* Word = nullptr;
    int Nth = 1;
    bool AtEnd = false;
    int32_t In(const std::string& Text) const {
        if (!Word) return -1;
        return AtEnd ? EndOf(Text, Word, Nth) : StartOf(Text, Word, Nth);
    }
};
TMark At(const char* Word, int Nth = 1) { return {Word, Nth, false}; }
TMark After(const char* Word, int Nth = 1) { return {Word, Nth, true}; }
const TMark None{};

const TLineEnd kLineEnds[] = {TLineEnd::LF, TLineEnd::CRLF, TLineEnd::CR};

template <class Case>
std::string NameOf(const ::testing::TestParamInfo<std::tuple<Case, TLineEnd>>& info) {
    return CaseName(std::get<0>(info.param).Name) + "_" + LineEndName(std::get<1>(info.param));
}

const char* const kUnit =
    "unit Demo;\n"
    "\n"
    "interface\n"
    "\n"
    "uses\n"
    "  SysUtils, Classes;\n"
    "\n"
    "type\n"
    "  TFoo = class\n"
    "  end;\n"
    "\n"
    "implementation\n"
    "\n"
    "uses\n"
    "  Windows;\n"
    "\n"
    "end.\n";

// --- LocateUnitSections -----------------------------------------------------

struct TSectionsCase {
    const char* Name;
    const char* Text;
    TMark InterfaceEnd, InterfaceUses, ImplementationEnd, ImplementationUses;
};

const TSectionsCase kSectionsCases[] = {
    {"unit with both clauses", kUnit, After("interface"), At("uses"), After("implementation"), At("uses", 2)},
    {"empty text", "", None, None, None, None},
    {"program file has no sections", "program P;\nuses A;\nbegin\nend.\n", None, None, None, None},
    {"interface without implementation hides its clause", "unit A;\ninterface\nuses B;\nend.\n", After("interface"),
     None, None, None},
    {"only the implementation clause", "unit A;\ninterface\nimplementation\nuses B;\nend.\n", After("interface"), None,
     After("implementation"), At("uses")},
    {"brace comment holding uses before the clause", "unit A;\n{ uses X; }\ninterface\nuses B;\nimplementation\nend.\n",
     After("interface"), At("uses", 2), After("implementation"), None},
    {"string holding uses is no clause", "unit A;\ninterface\nconst S = 'uses X;';\nimplementation\nuses C;\nend.\n",
     After("interface"), None, After("implementation"), At("uses", 2)},
    {"paren comment holding implementation",
     "unit A;\ninterface\n(* implementation uses X *)\nuses B;\nimplementation\nuses C;\nend.\n", After("interface"),
     At("uses", 2), After("implementation", 2), At("uses", 3)},
    {"line comments before every keyword",
     "// the demo unit\nunit A; // heading\ninterface // public part\nuses B; // one unit\n"
     "implementation // private part\nuses C; // another\nend.\n",
     After("interface"), At("uses"), After("implementation"), At("uses", 2)},
    {"directive before the clause", "unit A;\ninterface\n{$IFDEF X}\nuses B;\n{$ENDIF}\nimplementation\nend.\n",
     After("interface"), At("uses"), After("implementation"), None},
    {"keywords in capitals", "UNIT A;\nINTERFACE\nUSES B;\nIMPLEMENTATION\nUSES C;\nEND.\n", After("INTERFACE"),
     At("USES"), After("IMPLEMENTATION"), At("USES", 2)},
    {"unterminated brace comment before interface hides everything",
     "unit A;\n{ open\ninterface\nuses B;\nimplementation\nuses C;\nend.\n", None, None, None, None},
    {"unterminated string reaches only to its line end",
     "unit A;\nconst S = 'open\ninterface\nuses B;\nimplementation\nuses C;\nend.\n", After("interface"), At("uses"),
     After("implementation"), At("uses", 2)},
    {"uses as the first token is never examined", "uses X;\ninterface\nimplementation\nuses C;\n", After("interface"),
     None, After("implementation"), At("uses", 2)},
};

void PrintTo(const TSectionsCase& c, std::ostream* os) { *os << c.Name; }

class SectionsCases : public ::testing::TestWithParam<std::tuple<TSectionsCase, TLineEnd>> {};

TEST_P(SectionsCases, LocateUnitSections) {
    const auto& [c, lineEnd] = GetParam();
    const std::string text = WithLineEnds(c.Text, lineEnd);
    int32_t interfaceEnd, interfaceUses, implementationEnd, implementationUses;
    LocateUnitSections(text, interfaceEnd, interfaceUses, implementationEnd, implementationUses);
    EXPECT_EQ(interfaceEnd, c.InterfaceEnd.In(text));
    EXPECT_EQ(interfaceUses, c.InterfaceUses.In(text));
    EXPECT_EQ(implementationEnd, c.ImplementationEnd.In(text));
    EXPECT_EQ(implementationUses, c.ImplementationUses.In(text));
}

INSTANTIATE_TEST_SUITE_P(Locator, SectionsCases,
                         ::testing::Combine(::testing::ValuesIn(kSectionsCases), ::testing::ValuesIn(kLineEnds)),
                         NameOf<TSectionsCase>);

// --- LocateProgramUses ------------------------------------------------------

struct TProgramCase {
    const char* Name;
    const char* Text;
    TMark HeadingEnd, UsesPos;
};

const TProgramCase kProgramCases[] = {
    {"program with parameter list and uses", "program Demo(Input, Output);\nuses\n  A;\nbegin\nend.\n", After(";"),
     At("uses")},
    {"library with uses", "library Lib;\nuses A, B;\nexports F;\nbegin\nend.\n", After(";"), At("uses")},
    {"program without uses", "program Demo;\n{$R *.res}\nbegin\nend.\n", After(";"), None},
    {"program without semicolon after its keyword", "program Demo\nbegin\nend.\n", None, None},
    {"unit has no program heading", kUnit, None, None},
    {"empty text", "", None, None},
    {"program keyword wins over library keyword", "library L;\nuses A;\nprogram P;\n", After(";", 3), At("uses")},
    {"comment holding program before the heading", "{ program X; }\nprogram Demo;\nuses A;\nbegin end.\n",
     After(";", 2), At("uses")},
    {"line comments around the heading and uses",
     "program Demo; // the demo\n// uses nothing here\nuses A; // the one\nbegin end.\n", After(";"), At("uses", 2)},
};

void PrintTo(const TProgramCase& c, std::ostream* os) { *os << c.Name; }

class ProgramCases : public ::testing::TestWithParam<std::tuple<TProgramCase, TLineEnd>> {};

TEST_P(ProgramCases, LocateProgramUses) {
    const auto& [c, lineEnd] = GetParam();
    const std::string text = WithLineEnds(c.Text, lineEnd);
    int32_t headingEnd, usesPos;
    LocateProgramUses(text, headingEnd, usesPos);
    EXPECT_EQ(headingEnd, c.HeadingEnd.In(text));
    EXPECT_EQ(usesPos, c.UsesPos.In(text));
}

INSTANTIATE_TEST_SUITE_P(Locator, ProgramCases,
                         ::testing::Combine(::testing::ValuesIn(kProgramCases), ::testing::ValuesIn(kLineEnds)),
                         NameOf<TProgramCase>);

// --- FindUsesListEnd --------------------------------------------------------

struct TListCase {
    const char* Name;
    const char* Text;
    bool IsProgramFile;
    bool Expected;
    TMark Stop;  // None: the end of the text
};

const TListCase kListCases[] = {
    {"list of two names", "uses A, B;\n", false, true, At(";")},
    {"dotted names", "uses Core.Strings, Ui.Forms;\n", false, true, At(";")},
    {"program entries with in and a form comment",
     "uses\n  A in 'a.pas' {FormA},\n  B in 'b.pas' {FormB};\nbegin end.\n", true, true, At(";")},
    {"in entries stop a unit list", "uses\n  A in 'a.pas' {FormA},\n  B in 'b.pas';\n", false, false, At("in")},
    {"directives inside the list", "uses A, {$IFDEF X} B, {$ENDIF} C;\n", false, true, At(";")},
    {"line comments inside the list", "uses\n  A, // first\n  B; // second\n", false, true, At(";")},
    {"paren comment inside the list", "uses A, (* B, *) C;\n", false, true, At(";")},
    {"missing semicolon runs into type", "uses A, B\n\ntype T = Integer;\n", false, false, At("type")},
    {"keyword as unit name stops the walk", "uses A, Index, B;\n", false, false, At("Index")},
    {"list at the end of the text", "uses A, B", false, false, None},
    {"unterminated comment in the list", "uses A, { open\nB;\n", false, false, None},
    {"unterminated file name stops the walk", "uses A in 'a.pas\n, B;\n", true, false, At("'")},
};

void PrintTo(const TListCase& c, std::ostream* os) { *os << c.Name; }

class ListCases : public ::testing::TestWithParam<std::tuple<TListCase, TLineEnd>> {};

TEST_P(ListCases, FindUsesListEnd) {
    const auto& [c, lineEnd] = GetParam();
    const std::string text = WithLineEnds(c.Text, lineEnd);
    int32_t pos = StartOf(text, "uses");
    EXPECT_EQ(FindUsesListEnd(pos, text, c.IsProgramFile), c.Expected);
    EXPECT_EQ(pos, c.Stop.Word ? c.Stop.In(text) : int32_t(text.size()));
}

INSTANTIATE_TEST_SUITE_P(Locator, ListCases,
                         ::testing::Combine(::testing::ValuesIn(kListCases), ::testing::ValuesIn(kLineEnds)),
                         NameOf<TListCase>);

TEST(FindUsesListEnd, EmptyTextGivesFalseAtZero) {
    int32_t pos = 0;
    EXPECT_FALSE(FindUsesListEnd(pos, "", false));
    EXPECT_EQ(pos, 0);
}

// --- IsInInterfacePart ------------------------------------------------------

TEST(IsInInterfacePart, ComparesWithTheImplementationKeyword) {
    for (TLineEnd lineEnd : kLineEnds) {
        SCOPED_TRACE(LineEndName(lineEnd));
        const std::string text = WithLineEnds(kUnit, lineEnd);
        const int32_t implementation = StartOf(text, "implementation");
        EXPECT_FALSE(IsInInterfacePart(text, implementation));
        EXPECT_TRUE(IsInInterfacePart(text, implementation - 1));
        EXPECT_TRUE(IsInInterfacePart(text, 0));  // the unit heading counts as interface
        EXPECT_FALSE(IsInInterfacePart(text, int32_t(text.size())));

        const std::string commented = WithLineEnds("unit A;\n// implementation\ninterface\n", lineEnd);
        EXPECT_TRUE(IsInInterfacePart(commented, int32_t(commented.size())));
    }
    EXPECT_TRUE(IsInInterfacePart("", 0));
    EXPECT_TRUE(IsInInterfacePart("unit A;\ninterface\nend.\n", 1000));
}

// --- FindUsedUnit -----------------------------------------------------------

struct TFindCase {
    const char* Name;
    const char* Text;
    const char* UnitName;
    TMark Expected;
    int32_t Clause;  // when found
};

const char* const kDotted = "unit A;\ninterface\nuses Core.Strings, Ui.Forms;\nimplementation\nend.\n";
const char* const kProgram =
    "program Demo;\nuses\n  Forms,\n  Main in 'Main.pas' {FormMain},\n  Data in 'Data.pas';\nbegin\nend.\n";

const TFindCase kFindCases[] = {
    {"name in the interface clause", kUnit, "Classes", At("Classes"), 0},
    {"name in the implementation clause", kUnit, "Windows", At("Windows"), 1},
    {"letter case is ignored", kUnit, "sysutils", At("SysUtils"), 0},
    {"unit not used", kUnit, "Forms", None, 0},
    {"prefix of a used name", kUnit, "Sys", None, 0},
    {"implementation clause alone is clause 0", "unit A;\ninterface\nimplementation\nuses Windows;\nend.\n", "Windows",
     At("Windows"), 0},
    {"part of a dotted name is found", kDotted, "Strings", At("Strings"), 0},
    {"whole dotted name is never found", kDotted, "Core.Strings", None, 0},
    {"keyword as unit name is never found", "uses A, Index, B;\n", "Index", None, 0},
    {"name after a keyword unit name", "uses A, Index, B;\n", "B", At("B"), 0},
    {"program entry with in", kProgram, "Data", At("Data"), 0},
    {"file names in quotes are not compared", "uses A in 'B.pas';\n", "B", None, 0},
    {"name in a comment before the clause", "unit X;\n{ uses Foo; }\ninterface\nuses Bar;\n", "Foo", None, 0},
    {"third clause is not searched", "uses A;\nuses B;\nuses C;\n", "C", None, 0},
    {"name after line comments", "unit X;\ninterface\n// the units\nuses A, // first\n  B;\n", "B", At("B"), 0},
    {"empty text", "", "A", None, 0},
};

void PrintTo(const TFindCase& c, std::ostream* os) { *os << c.Name; }

class FindCases : public ::testing::TestWithParam<std::tuple<TFindCase, TLineEnd>> {};

TEST_P(FindCases, FindUsedUnit) {
    const auto& [c, lineEnd] = GetParam();
    const std::string text = WithLineEnds(c.Text, lineEnd);
    int32_t clause = -1;
    const int32_t found = FindUsedUnit(text, c.UnitName, clause);
    EXPECT_EQ(found, c.Expected.In(text));
    if (c.Expected.Word) {
        EXPECT_EQ(clause, c.Clause);
    }
}

INSTANTIATE_TEST_SUITE_P(Locator, FindCases,
                         ::testing::Combine(::testing::ValuesIn(kFindCases), ::testing::ValuesIn(kLineEnds)),
                         NameOf<TFindCase>);

// --- GetUnitRemovalRange ----------------------------------------------------

struct TRemovalCase {
    const char* Name;
    const char* Text;
    const char* UnitName;  // found with FindUsedUnit, as Add Unit does
    const char* Expected;  // the text after deleting the range
    bool IsProgramFile;
};

const TRemovalCase kRemovalCases[] = {
    {"first of two comma follows", "unit X;\ninterface\nuses A, B;\nimplementation\nend.\n", "A",
     "unit X;\ninterface\nuses B;\nimplementation\nend.\n", false},
    {"middle of three", "uses A, B, C;\n", "B", "uses A, C;\n", false},
    {"last of several takes the comma before it", "unit X;\ninterface\nuses A, B;\nimplementation\nend.\n", "B",
     "unit X;\ninterface\nuses A;\nimplementation\nend.\n", false},
    {"last on its own line", "uses\n  A,\n  B;\n", "B", "uses\n  A;\n", false},
    {"only entry takes the whole clause", "unit X;\ninterface\nuses\n  A;\nimplementation\nend.\n", "A",
     "unit X;\ninterface\n\nimplementation\nend.\n", false},
    {"only entry of the implementation clause", kUnit, "Windows",
     "unit Demo;\n\ninterface\n\nuses\n  SysUtils, Classes;\n\ntype\n  TFoo = class\n  end;\n\n"
     "implementation\n\n\n\nend.\n",
     false},
    {"dotted name found by its last part is one entry", kDotted, "Strings",
     "unit A;\ninterface\nuses Ui.Forms;\nimplementation\nend.\n", false},
    {"last dotted name", kDotted, "Forms", "unit A;\ninterface\nuses Core.Strings;\nimplementation\nend.\n", false},
    {"program entry with in and form comment comma follows", kProgram, "Main",
     "program Demo;\nuses\n  Forms,\n  Data in 'Data.pas';\nbegin\nend.\n", true},
    {"last program entry with in", kProgram, "Data",
     "program Demo;\nuses\n  Forms,\n  Main in 'Main.pas' {FormMain};\nbegin\nend.\n", true},
    {"last entry keeps the form comment of the one before", "uses\n  A in 'a.pas' {FormA},\n  B in 'b.pas' {FormB};\n",
     "B", "uses\n  A in 'a.pas' {FormA};\n", true},
    {"only program entry", "program P;\nuses A;\nbegin\nend.\n", "A", "program P;\n\nbegin\nend.\n", true},
    {"directives around the clause stay", "{$IFDEF X}\nuses A, B;\n{$ENDIF}\n", "B", "{$IFDEF X}\nuses A;\n{$ENDIF}\n",
     false},
    {"paren comment after the entry goes with it", "uses A (* one *), B (* two *);\n", "B", "uses A (* one *);\n",
     false},
    {"line comment after the last comma", "uses A, // first\n  B; // second\n", "B", "uses A; // second\n", false},
};

void PrintTo(const TRemovalCase& c, std::ostream* os) { *os << c.Name; }

class RemovalCases : public ::testing::TestWithParam<std::tuple<TRemovalCase, TLineEnd>> {};

TEST_P(RemovalCases, LeavesAValidList) {
    const auto& [c, lineEnd] = GetParam();
    const std::string text = WithLineEnds(c.Text, lineEnd);
    int32_t clause;
    const int32_t pos = FindUsedUnit(text, c.UnitName, clause);
    ASSERT_GE(pos, 0);
    int32_t start = -2, end = -2;
    GetUnitRemovalRange(text, pos, start, end);
    ASSERT_LE(0, start);
    ASSERT_LE(start, pos);
    ASSERT_LT(pos, end);
    ASSERT_LE(end, int32_t(text.size()));
    const std::string removed = text.substr(0, start) + text.substr(end);
    EXPECT_EQ(removed, WithLineEnds(c.Expected, lineEnd));
    EXPECT_EQ(FindUsedUnit(removed, c.UnitName, clause), -1);
    // Every uses clause left walks to its semicolon.
    for (const TTok& t : Tokenize(removed)) {
        if (t.Kind != tkUses) continue;
        int32_t listEnd = t.Position;
        EXPECT_TRUE(FindUsesListEnd(listEnd, removed, c.IsProgramFile)) << "clause at " << t.Position;
        EXPECT_EQ(removed[listEnd], ';');
    }
}

INSTANTIATE_TEST_SUITE_P(Locator, RemovalCases,
                         ::testing::Combine(::testing::ValuesIn(kRemovalCases), ::testing::ValuesIn(kLineEnds)),
                         NameOf<TRemovalCase>);

TEST(GetUnitRemovalRange, NameOutsideAnyUsesListIsTakenAlone) {
    const std::string text = "unit X;\ninterface\nvar Alpha: Integer;\nuses B;\n";
    int32_t start, end;
    GetUnitRemovalRange(text, StartOf(text, "Alpha"), start, end);
    EXPECT_EQ(start, StartOf(text, "Alpha"));
    EXPECT_EQ(end, EndOf(text, "Alpha"));
}

TEST(GetUnitRemovalRange, StaysInsideTheText) {
    int32_t start, end;
    GetUnitRemovalRange("uses A", 5, start, end);  // a list without its semicolon
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 6);
    GetUnitRemovalRange("uses A;", -4, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    GetUnitRemovalRange("uses A;", 99, start, end);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 7);
    GetUnitRemovalRange("", 0, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

}  // namespace

namespace {

TEST(GetUnitRemovalRange, FirstOfTwoRunsToTheNextName) {
    int32_t start, end;
    GetUnitRemovalRange("uses A, B;", 5, start, end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 8);  // B
    GetUnitRemovalRange("uses A, B;", 8, start, end);
    EXPECT_EQ(start, 6);  // the end of A
    EXPECT_EQ(end, 9);
    GetUnitRemovalRange("uses A;", 5, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 7);
}

TEST(FindUsesListEnd, PosOutsideTheTextGivesFalse) {
    for (int32_t outside : {-1, 8, 1000}) {
        int32_t pos = outside;
        EXPECT_FALSE(FindUsesListEnd(pos, "uses A;", false));
        EXPECT_EQ(pos, outside);
    }
}

}  // namespace
