#pragma once
// The add-unit worker: puts unit names into the uses clauses of the file in
// the current source editor, and proposes the section the Add Unit picker
// opens with. Every change goes through one undoable writer.
#include "ide/ToolsAPI.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Component.h"
#include "scanning/uUsesParser.h"

#include <string>
#include <vector>

// A missing section keyword or program heading (empty message), a list that
// does not end in a semicolon, or a unit that is already used.
class EUsesClauseErrors : public Exception {
public:
    using Exception::Exception;
};

// A clause the worker could change only by changing what the compiler reads under some set
// of defines; the message is the reason, as the clipboard offer gives it.
class EUsesClauseRefused : public EUsesClauseErrors {
public:
    using EUsesClauseErrors::EUsesClauseErrors;
};

// A program or library file, whose one uses clause takes the units: ".dpr",
// or ".lpr" (the same syntax, beside a Lazarus project file); any letter case.
bool IsProgramFileName(const std::string& FileName);
// A unit's source: ".pas", or ".pp" as Free Pascal's own units are written; any letter case.
bool IsUnitFileName(const std::string& FileName);
// Unit as the IDE's compiler finds it on a case-sensitive file system: where it takes no file
// for Unit but does for the spelling of a file of that name in another letter case, that
// spelling; Unit otherwise, and without a compiler.
std::string CompilerSpelling(const std::string& Unit);

// Section selector: 0 the interface uses clause, 1 the implementation uses
// clause, 2 the uses clause of a program or library file.
class TAddUnitHelper : public TObject {
public:
    // Over the current source editor. Both fail an assertion (uAddUnitHelper)
    // when there is none or it is not an edit buffer.
    TAddUnitHelper();
    explicit TAddUnitHelper(InterfacePtr<IOTASourceEditor> SourceEditor);
    std::string ClassName() const override { return "TAddUnitHelper"; }

    // 2 for a program file, otherwise 0 or 1 by the cursor's place.
    int GetDefaultSection();
    // Returns normally when the name was added, the user declined to move it,
    // or a clause error was offered for the clipboard. Raises EUsesClauseErrors
    // when the unit is already used and EAbort when the user cancels the move.
    void AddUnitToUses(const std::string& UnitName, int Section);

private:
    bool CheckAlreadyUsed(const std::string& UnitName, int Section);
    bool IsUnitUsed(const std::string& UnitName, int& Clause, int& Position);
    void RemoveUnit(const std::vector<TTextRange>& Ranges);
    void AddToProgram(const std::string& UnitName);
    void AddToUnit(const std::string& UnitName, int Section);
    // Where the name goes in the section that begins at SectionStart: the end of the list of
    // the clause at UsesPosition, or SectionStart when there is none; when the list ends inside
    // a conditional block, a place in it that every set of defines reads, just after the USES
    // keyword when AfterUses. Raises the clause errors.
    int InsertionPoint(int SectionStart, int UsesPosition, bool IsProgramFile, bool& AfterUses);
    void InsertUsesClause(int Position, const std::string& UnitName, IOTAEditWriter& Writer);
    // Position is the list's semicolon or the end of an entry, where the name goes after a comma;
    // with AfterUses the end of the USES keyword, where it goes before one.
    void AddToUsesClause(int Position, bool AfterUses, const std::string& UnitName, IOTAEditWriter& Writer,
                         bool IsProgramFile);
    void CheckUsesClause(bool Found);
    int GetRightMargin();
    bool NeedsLineBreak(const std::string& UnitName, int Column);
    // Why the unit at Position cannot move to the interface clause, "" when it can; then
    // Ranges is what takes it out of the implementation clause.
    std::string MoveRefusal(int Position, std::vector<TTextRange>& Ranges);
    // Asks whether to copy the unit name to the clipboard, and does on Yes.
    void ClauseErrorOffer(const std::string& UnitName, const std::string& Reason);
    // Runs Body; a clause error it raises releases the writer, then offers to
    // copy the unit name to the clipboard, and ends there.
    template <class TBody>
    void HandleClauseErrors(const std::string& UnitName, TBody Body);

    InterfacePtr<IOTASourceEditor> SourceEditor;
    InterfacePtr<IOTAEditBuffer> EditBuffer;
    std::string Text;
};
