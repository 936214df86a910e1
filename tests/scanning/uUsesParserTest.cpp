// The uses-clause locator: line comments end at an LF, dotted names match as a whole, and a
// removal leaves a valid list with every comment and directive in place, or is refused.
// Every fixture is written with "\n" and run with LF, CR LF and CR-only line ends; the expected
// positions are marks on words of the fixture, found in the text of each style.

#include "scanning/uUsesParser.h"
#include "tests/scanning/ScanningTestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <tuple>

// Shows a range as half-open: End is the first position after it. The function stands outside the
// unnamed namespace because GoogleTest finds PrintTo by argument-dependent lookup, in the
// namespace of TTextRange.
void PrintTo(const TTextRange& Range, std::ostream* os) { *os << "[" << Range.Start << ", " << Range.End << ")"; }

namespace {

// A position given by a word of the fixture: its Nth occurrence (case-sensitive), its start
// or its end; no word: -1.
struct TMark {
    // Marks are needed because a position depends on the line-end style. In kUnit "interface"
    // starts at 12 with LF, after ten characters and two line ends, but at 14 with CR LF.
    const char* Word = nullptr;
    int Nth = 1;
    bool AtEnd = false;
    // StartOf also gives -1 for a word it does not find, the same as a mark without a word. A word
    // misspelt in a table would thus read as "nothing expected", so copy it from the fixture
    // letter by letter.
    int32_t In(const std::string& Text) const {
        if (!Word) return -1;
        return AtEnd ? EndOf(Text, Word, Nth) : StartOf(Text, Word, Nth);
    }
};
TMark At(const char* Word, int Nth = 1) { return {Word, Nth, false}; }
// The position just after the word, which is what the locator returns for the end of a keyword or
// heading.
TMark After(const char* Word, int Nth = 1) { return {Word, Nth, true}; }
const TMark None{};

const TLineEnd kLineEnds[] = {TLineEnd::LF, TLineEnd::CRLF, TLineEnd::CR};

// Builds a test name from the case and the line-end style, such as "empty_text_LF". The style
// keeps the three runs of a case apart; the case names have to differ in more than punctuation,
// since CaseName turns that into "_".
template <class Case>
std::string NameOf(const ::testing::TestParamInfo<std::tuple<Case, TLineEnd>>& info) {
    return CaseName(std::get<0>(info.param).Name) + "_" + LineEndName(std::get<1>(info.param));
}

// A unit with a clause in both parts, shared by several tables. The removal case for Windows
// spells out this text without its second clause, so a change here must be made there too.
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
    // The two End marks lie just after the keyword and the two Uses marks at the start of "uses";
    // None stands for -1.
    TMark InterfaceEnd, InterfaceUses, ImplementationEnd, ImplementationUses;
};

// Ordinals count occurrences in the raw text, comments and strings included: in the paren comment
// case the first "uses" and "implementation" are inside the comment, so the clauses are the second
// and third. Two results are easy to break. Without an implementation keyword the interface clause
// is reported as -1 although it is there. And "uses" as the very first token is passed by. An
// unclosed brace comment swallows the rest of the text, while an unclosed string ends with its
// line, so the keywords after it are found.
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

// Without this GoogleTest would print the raw bytes of the struct in a failure message. The other
// case types below have theirs for the same reason.
void PrintTo(const TSectionsCase& c, std::ostream* os) { *os << c.Name; }

class SectionsCases : public ::testing::TestWithParam<std::tuple<TSectionsCase, TLineEnd>> {};

TEST_P(SectionsCases, LocateUnitSections) {
    const auto& [c, lineEnd] = GetParam();
    const std::string text = WithLineEnds(c.Text, lineEnd);
    // Left without values on purpose: the function has to set the four of them for every input,
    // the empty text included.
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
    // HeadingEnd is just after the semicolon of the heading and UsesPos at the start of "uses";
    // each is -1 when there is none.
    TMark HeadingEnd, UsesPos;
};

// The heading reaches to its semicolon, past a parameter list: "program Demo(Input, Output);" ends
// after the first ";". Without that semicolon both results are -1. In the case with both keywords
// the text is "library L;", "uses A;", "program P;": the heading end is after the third ";" but
// the clause found is the one before it, so a caller cannot take it that UsesPos lies behind
// HeadingEnd.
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
    // Both must be written by the call, also when nothing is found.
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
    // Decides whether an entry may carry "in" and a file name. In a unit's list the walk stops at
    // the word "in".
    bool IsProgramFile;
    bool Expected;
    // Where the position is left, also on failure, so that a caller can tell what stopped the
    // walk.
    TMark Stop;  // None: the end of the text
};

// Success means that the walk reached the semicolon, with comments and directives passed over.
// Otherwise the position stays at the first token that cannot belong to a list: "type" after a
// forgotten semicolon, or Index, which the tokenizer takes for a keyword. An unclosed comment runs
// to the end of the text and leaves nothing to stop at, while an unclosed file name stops the walk
// at its opening quote.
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
    // The position goes in at the "uses" keyword and comes out at the stop, so the same variable
    // serves as argument and result.
    int32_t pos = StartOf(text, "uses");
    EXPECT_EQ(FindUsesListEnd(pos, text, c.IsProgramFile), c.Expected);
    // A list that runs out of text leaves the position at its size, which no mark can name; the
    // size differs with the line-end style.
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
        // The border is the first character of the keyword: that position already belongs to the
        // implementation part, and the one before it still to the interface part.
        EXPECT_FALSE(IsInInterfacePart(text, implementation));
        EXPECT_TRUE(IsInInterfacePart(text, implementation - 1));
        EXPECT_TRUE(IsInInterfacePart(text, 0));  // the unit heading counts as interface
        EXPECT_FALSE(IsInInterfacePart(text, int32_t(text.size())));

        const std::string commented = WithLineEnds("unit A;\n// implementation\ninterface\n", lineEnd);
        // The word in the comment does not count, and a text without the keyword is interface part
        // up to and including its end.
        EXPECT_TRUE(IsInInterfacePart(commented, int32_t(commented.size())));
    }
    EXPECT_TRUE(IsInInterfacePart("", 0));
    // A position past the end is accepted too: with no implementation keyword to compare with,
    // 1000 in this short text still gives true.
    EXPECT_TRUE(IsInInterfacePart("unit A;\ninterface\nend.\n", 1000));
}

// --- FindUsedUnit -----------------------------------------------------------

struct TFindCase {
    const char* Name;
    const char* Text;
    const char* UnitName;
    TMark Expected;
    // Counts the clauses that are present, from 0, and does not name the part of the unit. A unit
    // whose one clause is in the implementation part gives 0 for it.
    int32_t Clause;  // when found
};

// Two dotted names, used both for finding and for removal. Each last part must not be mistaken for
// a unit of its own.
const char* const kDotted = "unit A;\ninterface\nuses Core.Strings, Ui.Forms;\nimplementation\nend.\n";
// A program with the forms an entry can take: a plain name, a name with a file, and one with a
// form comment as well. The first "Data" is the entry's name, ahead of the one in the file name,
// so the plain mark is enough.
const char* const kProgram =
    "program Demo;\nuses\n  Forms,\n  Main in 'Main.pas' {FormMain},\n  Data in 'Data.pas';\nbegin\nend.\n";

// Names are compared whole and without regard to case. A keyword such as Index is never found, yet
// the search goes on to B behind it, unlike FindUsesListEnd, which stops there. In "uses A,
// {$IFDEF X} B; {$ELSE} C, Gamma; {$ENDIF}" the semicolon after B ends the list under X alone, so
// the else branch is read as more of clause 0 and the next "uses" is clause 1, not 2. That extra
// reading ends when the blocks close; otherwise the Gamma of a later const would be taken for a
// unit.
const TFindCase kFindCases[] = {
    {"name in the interface clause", kUnit, "Classes", At("Classes"), 0},
    {"name in the implementation clause", kUnit, "Windows", At("Windows"), 1},
    {"letter case is ignored", kUnit, "sysutils", At("SysUtils"), 0},
    {"unit not used", kUnit, "Forms", None, 0},
    {"prefix of a used name", kUnit, "Sys", None, 0},
    {"implementation clause alone is clause 0", "unit A;\ninterface\nimplementation\nuses Windows;\nend.\n", "Windows",
     At("Windows"), 0},
    {"last part of a dotted name is not the unit", kDotted, "Strings", None, 0},
    {"first part of a dotted name is not the unit", kDotted, "Ui", None, 0},
    {"whole dotted name at its first identifier", kDotted, "Ui.Forms", At("Ui"), 0},
    {"dotted name in another letter case", kDotted, "core.STRINGS", At("Core"), 0},
    {"plain name after a dotted one ending with it", "uses Core.Utils, Utils;\n", "Utils", At("Utils", 2), 0},
    {"dotted name in the implementation clause", "unit A;\ninterface\nuses Utils;\nimplementation\nuses Core.Utils;\n",
     "Core.Utils", At("Core"), 1},
    {"blanks between the parts", "uses Core .\n  Utils;\n", "Core.Utils", At("Core"), 0},
    {"a comment inside a dotted name matches nothing", "uses Core {x}.Utils;\n", "Core.Utils", None, 0},
    {"nor does its first part", "uses Core {x}.Utils;\n", "Core", None, 0},
    {"longer dotted name", "uses Core.Utils.Extra;\n", "Core.Utils", None, 0},
    {"keyword as unit name is never found", "uses A, Index, B;\n", "Index", None, 0},
    {"name after a keyword unit name", "uses A, Index, B;\n", "B", At("B"), 0},
    {"program entry with in", kProgram, "Data", At("Data"), 0},
    {"file names in quotes are not compared", "uses A in 'B.pas';\n", "B", None, 0},
    {"name in a comment before the clause", "unit X;\n{ uses Foo; }\ninterface\nuses Bar;\n", "Foo", None, 0},
    {"third clause is not searched", "uses A;\nuses B;\nuses C;\n", "C", None, 0},
    {"name after line comments", "unit X;\ninterface\n// the units\nuses A, // first\n  B;\n", "B", At("B"), 0},
    {"empty text", "", "A", None, 0},
    {"name in the else branch after the semicolon",
     "unit X;\ninterface\nuses A, {$IFDEF X} B; {$ELSE} C, Gamma; {$ENDIF}\nimplementation\nuses Omega;\n", "Gamma",
     At("Gamma"), 0},
    {"the clause after a tail is the second",
     "unit X;\ninterface\nuses {$IFDEF X} B; {$ELSE} C; {$ENDIF}\nimplementation\nuses Omega;\n", "Omega", At("Omega"),
     1},
    {"the tail ends at the close of the blocks", "uses {$IFDEF X} B; {$ELSE} C; {$ENDIF}\nconst Gamma = 1;\n", "Gamma",
     None, 0},
    {"nor reads code no list holds", "uses {$IFDEF X} B; {$ELSE} C; type Gamma = Omega;\n", "Omega", None, 0},
};

void PrintTo(const TFindCase& c, std::ostream* os) { *os << c.Name; }

class FindCases : public ::testing::TestWithParam<std::tuple<TFindCase, TLineEnd>> {};

TEST_P(FindCases, FindUsedUnit) {
    const auto& [c, lineEnd] = GetParam();
    const std::string text = WithLineEnds(c.Text, lineEnd);
    int32_t clause = -1;
    const int32_t found = FindUsedUnit(text, c.UnitName, clause);
    EXPECT_EQ(found, c.Expected.In(text));
    // The clause number is compared for a found unit only; for the others the table's 0 is a
    // filler.
    if (c.Expected.Word) {
        EXPECT_EQ(clause, c.Clause);
    }
}

INSTANTIATE_TEST_SUITE_P(Locator, FindCases,
                         ::testing::Combine(::testing::ValuesIn(kFindCases), ::testing::ValuesIn(kLineEnds)),
                         NameOf<TFindCase>);

TEST(FindUsedUnit, NameEndIsAfterTheLastPart) {
    // The name has blanks around its dot and a comment behind it. Its end must be after "Utils",
    // with the inner blanks included and the comment left out.
    const std::string text = "uses A, Core . Utils {form}, B;";
    int32_t clause, nameEnd;
    EXPECT_EQ(FindUsedUnit(text, "Core.Utils", clause, nameEnd), StartOf(text, "Core"));
    EXPECT_EQ(nameEnd, EndOf(text, "Utils"));
    EXPECT_EQ(FindUsedUnit(text, "Nothing", clause, nameEnd), -1);
    // A failed search must reset the end to -1, not keep the value from the successful call before
    // it.
    EXPECT_EQ(nameEnd, -1);
}

// --- GetUnitRemovalRanges ---------------------------------------------------

struct TRemovalCase {
    const char* Name;
    const char* Text;
    const char* UnitName;  // found with FindUsedUnit, as Add Unit does
    const char* Expected;  // the text after deleting the ranges; none: refused
    // Used for the last check, which walks the remaining clauses: the entries of kProgram have
    // "in" parts, which the walk refuses in a unit.
    bool IsProgramFile = false;
};

// A removed entry takes one comma with it, and which one depends on what surrounds it. In "uses A,
// B;" A takes the comma after it and B the one before. A removal is refused when no single comma
// fits both readings of a directive: in "uses Classes, {$IFDEF UNIX} BaseUnix, {$ENDIF} Foo;" the
// comma before Foo is the one after BaseUnix with UNIX defined and the one after Classes without
// it. {$WARNINGS OFF} chooses no code, so there the comma may go. The last entry of a clause takes
// "uses" and the semicolon along.
const TRemovalCase kRemovalCases[] = {
    {"first of two comma follows", "unit X;\ninterface\nuses A, B;\nimplementation\nend.\n", "A",
     "unit X;\ninterface\nuses B;\nimplementation\nend.\n"},
    {"middle of three", "uses A, B, C;\n", "B", "uses A, C;\n"},
    {"last of several takes the comma before it", "unit X;\ninterface\nuses A, B;\nimplementation\nend.\n", "B",
     "unit X;\ninterface\nuses A;\nimplementation\nend.\n"},
    {"last on its own line", "uses\n  A,\n  B;\n", "B", "uses\n  A;\n"},
    {"first on its own line", "uses\n  A,\n  B;\n", "A", "uses\n  B;\n"},
    {"dotted name goes whole", kDotted, "Core.Strings", "unit A;\ninterface\nuses Ui.Forms;\nimplementation\nend.\n"},
    {"last dotted name", kDotted, "Ui.Forms", "unit A;\ninterface\nuses Core.Strings;\nimplementation\nend.\n"},
    // The only entry.
    {"only entry takes its clause and line", "unit X;\ninterface\nuses\n  A;\nimplementation\nend.\n", "A",
     "unit X;\ninterface\nimplementation\nend.\n"},
    {"only entry of the implementation clause", kUnit, "Windows",
     "unit Demo;\n\ninterface\n\nuses\n  SysUtils, Classes;\n\ntype\n  TFoo = class\n  end;\n\n"
     "implementation\n\nend.\n"},
    {"only entry of a clause as Add Unit writes it", "unit X;\ninterface\nimplementation\n\nuses\n  Foo;\n\nend.\n",
     "Foo", "unit X;\ninterface\nimplementation\n\nend.\n"},
    {"only entry with code after it on its line", "implementation // x\nuses Foo; const C = 1;\n", "Foo",
     "implementation // x\n const C = 1;\n"},
    {"only entry keeps the comment in its clause", "implementation\nuses {why} Foo;\nend.\n", "Foo",
     "implementation\n {why} \nend.\n"},
    {"only entry between directives", "{$IFDEF X}\nuses A;\n{$ENDIF}\n", "A", "{$IFDEF X}\n{$ENDIF}\n"},
    {"only program entry", "program P;\nuses A;\nbegin\nend.\n", "A", "program P;\nbegin\nend.\n", true},
    // Directives: the list stays the same under every set of defines, or nothing goes.
    {"first before a conditional entry", "uses Foo, {$IFDEF UNIX} BaseUnix, {$ENDIF} Classes;\n", "Foo",
     "uses {$IFDEF UNIX} BaseUnix, {$ENDIF} Classes;\n"},
    {"middle before a conditional entry", "uses Classes, Foo, {$IFDEF UNIX} BaseUnix, {$ENDIF} SysUtils;\n", "Foo",
     "uses Classes, {$IFDEF UNIX} BaseUnix, {$ENDIF} SysUtils;\n"},
    {"last after a conditional entry is refused", "uses Classes, {$IFDEF UNIX} BaseUnix, {$ENDIF} Foo;\n", "Foo",
     nullptr},
    {"last after a conditional entry with its comma inside", "uses Classes {$IFDEF UNIX}, BaseUnix{$ENDIF}, Foo;\n",
     "Foo", "uses Classes {$IFDEF UNIX}, BaseUnix{$ENDIF};\n"},
    {"first with a directive before its comma is refused", "uses Foo {$IFDEF UNIX}, BaseUnix{$ENDIF}, Classes;\n",
     "Foo", nullptr},
    {"alternative after an else", "uses A, {$IFDEF X} B {$ELSE} Foo {$ENDIF}, C;\n", "Foo", nullptr},
    {"alternative before an else", "uses A, {$IFDEF X} Foo {$ELSE} B {$ENDIF}, C;\n", "Foo", nullptr},
    {"entry inside a branch with its comma", "uses A, {$IFDEF X} Foo, {$ENDIF} B;\n", "Foo",
     "uses A, {$IFDEF X} {$ENDIF} B;\n"},
    {"directive over two lines", "uses Foo {$IF defined(A) or\n defined(B)}, X{$IFEND}, C;\n", "Foo", nullptr},
    {"paren directive", "uses A, (*$IFDEF X*) B, (*$ENDIF*) Foo;\n", "Foo", nullptr},
    {"include directive stands like a branch", "uses A, {$I more.inc} Foo;\n", "Foo", nullptr},
    {"other directives stay and let the comma go", "uses A, {$WARNINGS OFF} Foo;\n", "Foo",
     "uses A {$WARNINGS OFF} ;\n"},
    // Comments stay where they are, and a semicolon never goes into one.
    {"leading comma after a line comment", "uses Classes // containers\n  , Foo;\n", "Foo",
     "uses Classes // containers\n  ;\n"},
    {"last after a line comment", "uses\n  SysUtils, // for X\n  Foo; // for Y\n", "Foo",
     "uses\n  SysUtils // for X\n  ; // for Y\n"},
    {"first before a line comment", "uses\n  Foo, // for Y\n  SysUtils;\n", "Foo", "uses\n  // for Y\n  SysUtils;\n"},
    {"comment after the entry stays", "uses A, Foo {note}, B;\n", "Foo", "uses A {note}, B;\n"},
    {"paren comments stay", "uses A (* one *), B (* two *);\n", "B", "uses A (* one *) (* two *);\n"},
    {"comments on both sides", "uses A {x}, Foo {y}, B;\n", "Foo", "uses A {x} {y}, B;\n"},
    {"comments between the entry and both commas", "uses A, {x} Foo {y}, B;\n", "Foo", "uses A, {x}  {y}B;\n"},
    {"program entry keeps the form comment", kProgram, "Data",
     "program Demo;\nuses\n  Forms,\n  Main in 'Main.pas' {FormMain};\nbegin\nend.\n", true},
    {"directives around the clause stay", "{$IFDEF X}\nuses A, B;\n{$ENDIF}\n", "B", "{$IFDEF X}\nuses A;\n{$ENDIF}\n"},
    {"a list without its semicolon is refused", "uses A, B", "B", nullptr},
};

void PrintTo(const TRemovalCase& c, std::ostream* os) { *os << c.Name; }

// Applies the ranges to a copy of the text, which needs them ascending and not overlapping.
std::string Removed(const std::string& Text, const std::vector<TTextRange>& Ranges) {
    std::string Result = Text;
    // Goes from the last range to the first, so that the positions still to come stay valid. With
    // [2, 4) and [6, 9), erasing the first one first would move the second to [4, 7).
    for (auto Range = Ranges.rbegin(); Range != Ranges.rend(); ++Range)
        Result.erase(size_t(Range->Start), size_t(Range->End - Range->Start));
    return Result;
}

class RemovalCases : public ::testing::TestWithParam<std::tuple<TRemovalCase, TLineEnd>> {};

// Checks the result in several ways beyond the expected text: the ranges are in order, no comment
// is touched, the unit is no longer found, and what remains still parses as a list.
TEST_P(RemovalCases, LeavesAValidListAndEveryComment) {
    const auto& [c, lineEnd] = GetParam();
    const std::string text = WithLineEnds(c.Text, lineEnd);
    int32_t clause;
    const int32_t pos = FindUsedUnit(text, c.UnitName, clause);
    // Stops here when the fixture does not use the unit at all, since a removal at -1 would be
    // refused and could pass for an expected refusal.
    ASSERT_GE(pos, 0);
    // Filled with a stray range to show that the function replaces the contents of the vector. A
    // refusal has to leave it empty, so that a caller who ignores the result deletes nothing.
    std::vector<TTextRange> ranges{{1, 2}};
    const bool removed = GetUnitRemovalRanges(text, pos, ranges);
    if (!c.Expected) {
        EXPECT_FALSE(removed);
        EXPECT_TRUE(ranges.empty());
        return;
    }
    ASSERT_TRUE(removed);
    ASSERT_FALSE(ranges.empty());
    for (size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_LT(ranges[i].Start, ranges[i].End);
        // Strictly less, so two ranges that touch have to be joined into one: [3, 5) followed by
        // [5, 8) would fail.
        if (i > 0) EXPECT_LT(ranges[i - 1].End, ranges[i].Start) << "ascending and apart";
    }
    EXPECT_LE(ranges.back().End, int32_t(text.size()));
    // A comment must lie wholly before or wholly after each range. The comparison of the texts
    // alone would not say which comment was cut into.
    for (const TTok& t : Tokenize(text)) {
        if (t.Kind != tkBraceComment && t.Kind != tkParenComment && t.Kind != tkLineComment) continue;
        for (const TTextRange& r : ranges)
            EXPECT_TRUE(t.Position + t.Length <= r.Start || r.End <= t.Position) << "a comment at " << t.Position;
    }
    const std::string after = Removed(text, ranges);
    EXPECT_EQ(after, WithLineEnds(c.Expected, lineEnd));
    // Searches the new text afresh, which also fails if an entry of the same name is left in the
    // other clause.
    EXPECT_EQ(FindUsedUnit(after, c.UnitName, clause), -1);
    for (const TTok& t : Tokenize(after)) {
        // Looks at each clause that is left. A removal that takes a whole clause leaves none in a
        // text with a single one, and the loop then has nothing to check.
        if (t.Kind != tkUses) continue;
        // A copy, because the walk moves the position it is given, while the message needs the
        // start of the clause.
        int32_t listEnd = t.Position;
        EXPECT_TRUE(FindUsesListEnd(listEnd, after, c.IsProgramFile)) << "clause at " << t.Position;
    }
}

INSTANTIATE_TEST_SUITE_P(Locator, RemovalCases,
                         ::testing::Combine(::testing::ValuesIn(kRemovalCases), ::testing::ValuesIn(kLineEnds)),
                         NameOf<TRemovalCase>);

// The position must be the first identifier of an entry, as FindUsedUnit returns it. Alpha is an
// identifier outside a clause and Utils the second part of a dotted name, so both are refused.
TEST(GetUnitRemovalRanges, OnlyTheStartOfAnEntry) {
    std::vector<TTextRange> ranges;
    const std::string text = "unit X;\ninterface\nvar Alpha: Integer;\nuses Core.Utils in 'a.pas', B;\n";
    for (const char* word : {"Alpha", "Utils", "in", "'a.pas'", "uses", ";"}) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(GetUnitRemovalRanges(text, StartOf(text, word), ranges));
        EXPECT_TRUE(ranges.empty());
    }
    EXPECT_TRUE(GetUnitRemovalRanges(text, StartOf(text, "Core"), ranges));
    // One range covers the name, its "in" part, the comma and the blank, up to the start of B,
    // which leaves "uses B;".
    EXPECT_EQ(ranges, (std::vector<TTextRange>{{StartOf(text, "Core"), StartOf(text, "B")}}));
    // The text has 69 characters, so 99 lies beyond it, and its size is the first position without
    // a token.
    for (int32_t outside : {-4, 99, int32_t(text.size())}) EXPECT_FALSE(GetUnitRemovalRanges(text, outside, ranges));
    EXPECT_FALSE(GetUnitRemovalRanges("", 0, ranges));
}

// A position that is not in the text is refused and handed back unchanged, neither clamped to the
// text nor moved to its end. "uses A;" has 7 characters, so 8 is past its end.
TEST(FindUsesListEnd, PosOutsideTheTextGivesFalse) {
    for (int32_t outside : {-1, 8, 1000}) {
        int32_t pos = outside;
        EXPECT_FALSE(FindUsesListEnd(pos, "uses A;", false));
        EXPECT_EQ(pos, outside);
    }
}

// --- IsInConditionalBranch --------------------------------------------------

struct TBranchCase {
    const char* Name;
    const char* Text;  // From is just after "interface", Pos at the first ";" after it
    bool Expected;
};

// The question is whether Pos lies in another branch than From, not whether it lies in a branch at
// all. A block opened and closed between the two does not matter, and one opened before From that
// is still open holds both, so the answer is false. An {$ELSE} or {$ENDIF} of such a block does
// part them and gives true. The string case leaves out the semicolon after the constant so that
// the first ";" is that of the clause.
const TBranchCase kBranchCases[] = {
    {"no directive", "interface\nuses A;\n", false},
    {"clause inside ifdef", "interface\n{$ifdef WINDOWS} uses Windows; {$endif}\n", true},
    {"closed before", "interface\n{$IFDEF X}{$ENDIF}\nuses A;\n", false},
    {"branches closed inside the list", "interface\nuses A {$IF X}, B {$IFDEF Y}, C{$ENDIF}{$IFEND};\n", false},
    {"else and endif inside the list", "interface\nuses {$IFDEF W} W, {$ELSE} U, {$ENDIF} A;\n", false},
    {"ifndef", "interface\n{$IFNDEF X}\nuses A;\n", true},
    {"ifopt", "interface\n{$IFOPT D+}\nuses A;\n", true},
    {"if over two lines", "interface\n{$IF defined(A) or\n  defined(B)}\nuses A;\n", true},
    {"paren directive", "interface\n(*$IFDEF X*)\nuses A;\n", true},
    {"else of a branch opened before", "{$IFDEF X}\ninterface\n{$ELSE}\nuses A;\n", true},
    {"endif of a branch opened before", "{$IFDEF X}\ninterface\n{$ENDIF}\nuses A;\n", true},
    {"branch opened before and still open", "{$IFDEF X}\ninterface\nuses A;\n{$ENDIF}\n", false},
    {"directive text in a comment", "interface\n(* {$IFDEF X} *)\nuses A;\n", false},
    {"directive text in a string", "interface\nconst S = '{$IFDEF X}'\nuses A;\n", false},
    {"other directives", "interface\n{$I+}{$MODE objfpc}{$I-}\nuses A;\n", false},
};

void PrintTo(const TBranchCase& c, std::ostream* os) { *os << c.Name; }

class BranchCases : public ::testing::TestWithParam<std::tuple<TBranchCase, TLineEnd>> {};

TEST_P(BranchCases, IsInConditionalBranch) {
    const auto& [c, lineEnd] = GetParam();
    const std::string text = WithLineEnds(c.Text, lineEnd);
    const int32_t from = EndOf(text, "interface");
    // The search starts at From, which keeps a semicolon ahead of "interface" from being taken.
    const int32_t pos = int32_t(text.find(';', size_t(from)));
    EXPECT_EQ(IsInConditionalBranch(text, from, pos), c.Expected);
    // With both positions the same there is no directive in between, so the answer is false
    // whatever block surrounds them.
    EXPECT_FALSE(IsInConditionalBranch(text, from, from));
}

INSTANTIATE_TEST_SUITE_P(Locator, BranchCases,
                         ::testing::Combine(::testing::ValuesIn(kBranchCases), ::testing::ValuesIn(kLineEnds)),
                         NameOf<TBranchCase>);

// {$I+} and {$I-} share their letter with the include directive but are switches, so the function
// must look at what follows the letter. Comments before the include do not count as code, an
// include inside a comment is none, and a text that ends after "interface" gives false.
TEST(IsIncludeBeforeCode, OnlyAnIncludeBeforeTheFirstCodeToken) {
    const struct {
        const char* Text;
        bool Expected;
    } Cases[] = {
        {"interface\n{$I types.inc}\n", true},
        {"interface\n{ the types }\n{$INCLUDE types.inc}\nconst C = 1;\n", true},
        {"interface\n(*$i types.inc*)\n", true},
        {"interface\n{$I+}{$I-}\nconst C = 1;\n", false},
        {"interface\nconst C = 1;\n{$I types.inc}\n", false},
        {"interface\n{ {$I types.inc} }\n", false},
        {"interface", false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        for (TLineEnd lineEnd : kLineEnds) {
            const std::string text = WithLineEnds(C.Text, lineEnd);
            EXPECT_EQ(IsIncludeBeforeCode(text, EndOf(text, "interface")), C.Expected);
        }
    }
}

// --- FindPlaceReadUnderEveryDefine -----------------------------------------

TEST(FindPlaceReadUnderEveryDefine, AfterTheLastEntryOutsideEveryBlockElseAfterUses) {
    const struct {
        const char* Name;
        const char* Text;  // the clause at the first "uses"
        // The empty mark stands for -1: no place would do under each set of defines.
        TMark Expected;
        // Tells the two kinds of place apart, since a name put after "uses" needs its comma behind
        // it and one put after an entry needs it in front.
        bool AfterUses = false;
    } Cases[] = {
        {"the end in the else branch", "uses A, B, {$IFDEF X} C; {$ELSE} D; {$ENDIF}\ntype", After("B")},
        {"commas at the front of the branches", "uses A {$IFDEF X}, C; {$ELSE}; {$ENDIF}\ntype", After("A")},
        {"an entry after a block is outside it", "uses {$IFDEF X} A, {$ENDIF} B {$IFDEF X}, C; {$ELSE}; {$ENDIF}",
         After("B")},
        {"an entry split by a directive is not", "uses B {$IFDEF X}.C, D; {$ELSE}; {$ENDIF}", After("uses"), true},
        {"opening with a block", "uses\n{$IFDEF X} A; {$ELSE} B; {$ENDIF}\ntype", After("uses"), true},
        {"nested, else in each", "uses {$IFDEF X} {$IFDEF Y} A; {$ELSE} B; {$ENDIF} {$ELSE} C; {$ENDIF}", After("uses"),
         true},
        {"elseif and else", "uses A {$IF defined(X)}, B; {$ELSEIF defined(Y)}, C; {$ELSE}; {$IFEND}", After("A")},
        {"elseif without else may read what follows", "uses A {$IF defined(X)}, B; {$ELSEIF defined(Y)}; {$IFEND} type",
         After("uses"), true},
        {"paren directives over two lines", "uses A (*$IF defined(X) or\n  defined(Y)*), B; (*$ELSE*); (*$ENDIF*)",
         After("A")},
        {"a block around the section", "uses {$IFDEF X} A; {$ELSE} B; {$ENDIF}\n{$ENDIF}", After("uses"), true},
        {"an include after the entry: after uses", "uses A {$I more.inc} {$IFDEF X}, B; {$ENDIF}", After("uses"), true},
        {"an include after uses", "uses {$I units.inc} {$IFDEF X} B; {$ELSE} C; {$ENDIF}", {}},
        {"a way with no name", "uses {$IFDEF X} A; {$ENDIF} {$IFNDEF X} B; {$ENDIF}\ntype", {}},
        {"a way to the end of the text", "uses {$IFDEF X} A; {$ELSE}", {}},
        {"a way out of the block the clause lies in", "uses {$IFDEF X} A; {$ENDIF}\n{$ELSE}", {}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        for (TLineEnd lineEnd : kLineEnds) {
            const std::string text = WithLineEnds(C.Text, lineEnd);
            // Starts as the opposite of the expected value, so a function that forgets to set it
            // fails the check below.
            bool afterUses = !C.AfterUses;
            EXPECT_EQ(FindPlaceReadUnderEveryDefine(text, StartOf(text, "uses"), afterUses), C.Expected.In(text));
            if (C.Expected.Word) EXPECT_EQ(afterUses, C.AfterUses);
        }
    }
}

// --- FindQualifiedReferences ------------------------------------------------

struct TReferenceCase {
    const char* Name;
    const char* Text;
    const char* UnitName;
    // Just the starts; the test works out each end from the number of parts in UnitName. An empty
    // list means that nothing may be reported.
    std::vector<TMark> Expected;  // the first identifier of each run
};

// A reference is the whole unit name followed by a dot and a further identifier, not itself
// preceded by a dot. The row with a longer unit shows the choice: the text uses Core and
// Core.Utils, so Core.Utils.Run belongs to the longer name and is left out for Core, while
// Core.Other.Run counts, since no unit Core.Other is used. Its marks are therefore the fourth and
// fifth "Core", after two in the clause and one in Core.Utils.Run. Headings and the uses, requires
// and contains clauses give none.
const TReferenceCase kReferenceCases[] = {
    {"qualified, not as a member nor alone",
     "uses Utils;\nbegin Utils.Foo; X.Utils.Bar; Utils; end.\n",
     "Utils",
     {At("Utils", 2)}},
    {"letter case is ignored", "uses Utils;\nbegin UTILS.Foo(utils.Bar); end.\n", "Utils", {At("UTILS"), At("utils")}},
    {"never in comments and strings",
     "uses Utils;\n{ Utils.Foo }\n(* Utils.Foo *)\nconst S = 'Utils.Foo';\nbegin // Utils.X\nend.\n",
     "Utils",
     {}},
    {"dotted unit name",
     "uses fpjson.Types;\nvar A: fpjson.Types.TThing; B: fpjson.TOther;\n",
     "fpjson.Types",
     {At("fpjson", 2)}},
    {"heading and uses clauses are no references",
     "unit Core.Utils;\ninterface\nuses Core;\nimplementation\n"
     "uses Core.Strings;\nbegin Core.Run end.\n",
     "Core",
     {At("Core", 4)}},
    {"a longer unit the text uses",
     "uses Core, Core.Utils;\nbegin Core.Utils.Run; Core.Run; Core.Other.Run; end.\n",
     "Core",
     {At("Core", 4), At("Core", 5)}},
    {"blanks around the dot", "uses Utils;\nbegin Utils\n  .Foo; end.\n", "Utils", {At("Utils", 2)}},
    {"a comment inside the run", "uses Core.Utils;\nbegin Core{x}.Utils.Run; end.\n", "Core.Utils", {}},
    {"a range is no qualification", "uses Utils;\ntype R = Utils..Max;\n", "Utils", {}},
    {"a package's clauses", "package P;\nrequires Core;\ncontains Core.Utils in 'Core.Utils.pas';\nend.\n", "Core", {}},
    {"the last token", "uses Utils;\nbegin Utils.", "Utils", {}},
};

void PrintTo(const TReferenceCase& c, std::ostream* os) { *os << c.Name; }

class ReferenceCases : public ::testing::TestWithParam<std::tuple<TReferenceCase, TLineEnd>> {};

TEST_P(ReferenceCases, FindQualifiedReferences) {
    const auto& [c, lineEnd] = GetParam();
    const std::string text = WithLineEnds(c.Text, lineEnd);
    std::vector<TTextRange> expected;
    // One part more than there are dots: "fpjson.Types" has two.
    const size_t parts = std::count(c.UnitName, c.UnitName + std::strlen(c.UnitName), '.') + 1;
    for (const TMark& mark : c.Expected) {
        // The run ends after its last identifier.
        int32_t end = mark.In(text);
        // Each round skips to the next letter or digit and then past the word. For
        // "fpjson.Types.TThing" two rounds end after "Types". Blanks after the last part stay out,
        // as in "Utils", line end, ".Foo". An underscore would end a word here, so the unit names
        // in the table keep to letters and digits.
        for (size_t part = 0; part < parts; ++part) {
            while (end < int32_t(text.size()) && !std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
            while (end < int32_t(text.size()) && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
        }
        expected.push_back({mark.In(text), end});
    }
    // Compares the ranges in order as well, so references have to come back in the order of the
    // text.
    EXPECT_EQ(FindQualifiedReferences(text, c.UnitName), expected);
}

INSTANTIATE_TEST_SUITE_P(Locator, ReferenceCases,
                         ::testing::Combine(::testing::ValuesIn(kReferenceCases), ::testing::ValuesIn(kLineEnds)),
                         NameOf<TReferenceCase>);

}  // namespace
