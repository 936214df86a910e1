/*
 * Adds a unit name to a uses clause of the source open in the editor, or creates the clause when
 * there is none. The text is read into Text first, offsets are worked out on that copy, and a
 * writer is created only once the place is known. A unit found in the implementation clause can be
 * moved to the interface: all refusals are checked before it is taken out, then Text is read
 * again, as the old offsets no longer hold. Clause errors met while adding end in an offer to copy
 * the name to the clipboard. Sections are 0 for interface, 1 for implementation and 2 for a
 * program file.
 */
#include "editing/uAddUnitHelper.h"

#include "ide/uIDEHelpers.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Clipbrd.h"
#include "scanning/uUsesParser.h"

namespace {

const char* const ModuleName = "uAddUnitHelper";
const char* const CommandCaption = "Add Unit";

// Starts with two line breaks because it goes in directly at the section start, which leaves a
// blank line before the new clause.
const char* const NewClauseText = "\r\n\r\nuses\r\n  %s;";
// A carriage return alone, as the editor takes it for a line break.
const char* const LineBreakSeparator = ",\r  ";
// Used without a comma in front, for a name placed directly after the word uses; its comma follows
// the name.
const char* const LineBreakBefore = "\r  ";
const char* const SameLineSeparator = ", ";

const char* const MoveQuestion =
    "Unit %s is already used in the implementation part.\rWould you like to move the unit to the interface part?";
const char* const ClauseErrorOfferText =
    "Could not add the selected unit because %s.\r\n"
    "Would you like to copy the unit name to the clipboard?";
// Each reason completes "because %s." in the offer text, so it has no capital at the start and no
// full stop.
const char* const ClauseErrorsReason = "of errors in the uses clause";
const char* const InsideBranchReason = "the place to add it lies inside a conditional compilation block";
const char* const NoPlaceReadByAllReason =
    "the list ends inside a conditional compilation block and has no place that every set of defines reads";
const char* const IncludedClauseReason = "the part begins with an included file, which may hold its uses clause";
const char* const UsedInBranchReason = "it is used inside a conditional compilation block of the implementation part";
const char* const NoRemovalReason =
    "a conditional compilation directive stands between it and every comma that could go with it";

// What the clipboard offer says of a clause error.
std::string ReasonOf(const EUsesClauseErrors& E) {
    // Only a refusal carries a message worded for the offer; other clause errors may have an empty
    // one, as from CheckUsesClause, and get the general reason.
    return dynamic_cast<const EUsesClauseRefused*>(&E) ? E.Message() : ClauseErrorsReason;
}

}  // namespace

bool IsProgramFileName(const std::string& FileName) {
    const std::string Extension = ExtractFileExt(FileName);
    return SameText(Extension, ".dpr") || SameText(Extension, ".lpr");
}

// Falls back to Unit as given when there is no compiler service, it has no search places, or no
// file is found, so a caller always has a name to insert.
std::string CompilerSpelling(const std::string& Unit) {
    InterfacePtr<ICompilerServices> Compiler = IDEService<ICompilerServices>();
    TUnitSearchPlaces Places;
    if (!Compiler || !Compiler->GetUnitSearchPlaces(Places)) return Unit;
    const std::string Found = FoundSpelling(Places, Unit);
    return Found.empty() ? Unit : Found;
}

bool IsUnitFileName(const std::string& FileName) {
    const std::string Extension = ExtractFileExt(FileName);
    return SameText(Extension, ".pas") || SameText(Extension, ".pp");
}

TAddUnitHelper::TAddUnitHelper() : TAddUnitHelper(GetCurrentSourceEditor()) {}

// The member is read through this-> because the parameter of the same name has already been moved
// from. For this to work, SourceEditor must be declared before EditBuffer in the class.
TAddUnitHelper::TAddUnitHelper(InterfacePtr<IOTASourceEditor> SourceEditor)
    : SourceEditor(std::move(SourceEditor)), EditBuffer(Supports<IOTAEditBuffer>(this->SourceEditor)) {
    Assert(bool(EditBuffer), ModuleName);
}

int TAddUnitHelper::GetDefaultSection() {
    Text = ReadEditorText(SourceEditor->CreateReader());
    // Answered before the view is asked for, so a program file needs no top view here.
    if (IsProgramFileName(SourceEditor->GetFileName())) return 2;
    InterfacePtr<IOTAEditView> View = EditBuffer->GetTopView();
    Assert(bool(View), ModuleName);
    TOTAEditPos EditPos = View->GetCursorPos();
    TOTACharPos CharPos;
    // The cursor is a position in the view; it has to become a character position and then an
    // offset before it can be compared with Text.
    View->ConvertPos(true, EditPos, CharPos);
    return IsInInterfacePart(Text, View->CharPosToPos(CharPos)) ? 0 : 1;
}

void TAddUnitHelper::AddUnitToUses(const std::string& UnitName, int Section) {
    Text = ReadEditorText(SourceEditor->CreateReader());
    // False means that the user declined or was told why the move is refused. On true the unit may
    // just have been removed, so sections are located only after this call.
    if (!CheckAlreadyUsed(UnitName, Section)) return;
    if (Section == 2)
        AddToProgram(UnitName);
    else
        AddToUnit(UnitName, Section);
}

// Returns true when adding may go on and false when it should quietly stop. Only a unit in the
// implementation clause that is wanted in the interface can be moved; any other existing use
// throws, for example one in the interface when Section is 1. That exception goes to the caller,
// since HandleClauseErrors is not yet active.
bool TAddUnitHelper::CheckAlreadyUsed(const std::string& UnitName, int Section) {
    int Clause, Position;
    if (!IsUnitUsed(UnitName, Clause, Position)) return true;
    if (Clause == 1 && Section == 0) {
        switch (Application->MessageBox(Format(MoveQuestion, {UnitName}), CommandCaption,
                                        MB_YESNOCANCEL | MB_ICONQUESTION)) {
            case IDCANCEL:
                // Abort raises the silent exception, so control does not run on into the IDYES
                // case.
                Abort();
            case IDYES: {
                std::vector<TTextRange> Ranges;
                const std::string Reason = MoveRefusal(Position, Ranges);
                if (!Reason.empty()) {
                    ClauseErrorOffer(UnitName, Reason);
                    return false;
                }
                RemoveUnit(Ranges);
                return true;
            }
            default:
                return false;
        }
    }
    throw EUsesClauseErrors(Format("%s is already used in this unit", {UnitName}));
}

bool TAddUnitHelper::IsUnitUsed(const std::string& UnitName, int& Clause, int& Position) {
    Position = FindUsedUnit(Text, UnitName, Clause);
    return Position != -1;
}

// The ranges must be in ascending order and must not overlap, as a writer only moves forward.
// Their offsets refer to the text before any deletion, so an earlier range does not shift a later
// one.
void TAddUnitHelper::RemoveUnit(const std::vector<TTextRange>& Ranges) {
    InterfacePtr<IOTAEditWriter> Writer = SourceEditor->CreateUndoableWriter();
    for (const TTextRange& Range : Ranges) {
        Writer->CopyTo(Range.Start);
        Writer->DeleteTo(Range.End);
    }
    Text = ReadEditorText(SourceEditor->CreateReader());
}

// Returns "" when the move can go ahead, with Ranges filled for RemoveUnit; otherwise the reason
// for the offer. It changes nothing in the editor.
std::string TAddUnitHelper::MoveRefusal(int Position, std::vector<TTextRange>& Ranges) {
    // Taken out of the implementation clause, the unit must find room in the interface
    // clause, or the file would use it nowhere; and a unit used only under some defines
    // would be used under all of them.
    int InterfaceEnd, InterfaceUses, ImplementationEnd, ImplementationUses;
    LocateUnitSections(Text, InterfaceEnd, InterfaceUses, ImplementationEnd, ImplementationUses);
    if (InterfaceEnd == -1 || ImplementationEnd == -1) return ClauseErrorsReason;
    try {
        bool AfterUses;
        // Called only for the exceptions it throws; the place is worked out again after the
        // removal.
        InsertionPoint(InterfaceEnd, InterfaceUses, false, AfterUses);
    } catch (const EUsesClauseErrors& E) {
        return ReasonOf(E);
    }
    if (IsInConditionalBranch(Text, ImplementationEnd, Position)) return UsedInBranchReason;
    if (!GetUnitRemovalRanges(Text, Position, Ranges)) return NoRemovalReason;
    return "";
}

void TAddUnitHelper::ClauseErrorOffer(const std::string& UnitName, const std::string& Reason) {
    if (Application->MessageBox(Format(ClauseErrorOfferText, {Reason}), CommandCaption, MB_YESNO | MB_ICONQUESTION) ==
        IDYES)
        Clipboard()->SetAsText(UnitName);
}

// Body gets the writer by reference so that it is owned here and can be released before the
// message box opens. Exceptions other than clause errors pass through.
template <class TBody>
void TAddUnitHelper::HandleClauseErrors(const std::string& UnitName, TBody Body) {
    InterfacePtr<IOTAEditWriter> Writer;
    try {
        Body(Writer);
    } catch (const EUsesClauseErrors& E) {
        Writer.reset();
        ClauseErrorOffer(UnitName, ReasonOf(E));
    }
}

void TAddUnitHelper::AddToProgram(const std::string& UnitName) {
    HandleClauseErrors(UnitName, [&](InterfacePtr<IOTAEditWriter>& Writer) {
        int HeadingEnd, UsesPos;
        LocateProgramUses(Text, HeadingEnd, UsesPos);
        // Throws inside the body, so a missing heading ends in the clipboard offer with no writer
        // created.
        CheckUsesClause(HeadingEnd != -1);
        bool AfterUses;
        const int Position = InsertionPoint(HeadingEnd, UsesPos, true, AfterUses);
        Writer = SourceEditor->CreateUndoableWriter();
        if (UsesPos == -1)
            InsertUsesClause(Position, UnitName, *Writer);
        else
            AddToUsesClause(Position, AfterUses, UnitName, *Writer, true);
    });
}

void TAddUnitHelper::AddToUnit(const std::string& UnitName, int Section) {
    Assert(Section == 0 || Section == 1, ModuleName);
    HandleClauseErrors(UnitName, [&](InterfacePtr<IOTAEditWriter>& Writer) {
        int InterfaceEnd, InterfaceUses, ImplementationEnd, ImplementationUses;
        LocateUnitSections(Text, InterfaceEnd, InterfaceUses, ImplementationEnd, ImplementationUses);
        // Both parts must be found, even though only one of them is changed.
        CheckUsesClause(InterfaceEnd != -1 && ImplementationEnd != -1);
        const int UsesPos = Section == 0 ? InterfaceUses : ImplementationUses;
        bool AfterUses;
        const int Position = InsertionPoint(Section == 0 ? InterfaceEnd : ImplementationEnd, UsesPos, false, AfterUses);
        Writer = SourceEditor->CreateUndoableWriter();
        if (UsesPos == -1)
            InsertUsesClause(Position, UnitName, *Writer);
        else
            AddToUsesClause(Position, AfterUses, UnitName, *Writer, false);
    });
}

// Gives the offset at which to insert, or throws when no place suits. SectionStart is where a new
// clause goes and where the scan for conditional blocks begins. AfterUses becomes true only
// through the search for another place, and tells AddToUsesClause to put the comma behind the
// name.
int TAddUnitHelper::InsertionPoint(int SectionStart, int UsesPosition, bool IsProgramFile, bool& AfterUses) {
    AfterUses = false;
    if (UsesPosition == -1) {
        // A second uses clause after the included one would not compile.
        if (IsIncludeBeforeCode(Text, SectionStart)) throw EUsesClauseRefused(IncludedClauseReason);
        return SectionStart;
    }
    // Goes in as the start of the clause and comes back as the end of its list.
    int Position = UsesPosition;
    if (!FindUsesListEnd(Position, Text, IsProgramFile)) throw EUsesClauseErrors("Errors in uses clause");
    if (!IsInConditionalBranch(Text, SectionStart, Position)) return Position;
    // A name added where only some sets of defines see it is missing from the others.
    if (IsInConditionalBranch(Text, SectionStart, UsesPosition)) throw EUsesClauseRefused(InsideBranchReason);
    Position = FindPlaceReadUnderEveryDefine(Text, UsesPosition, AfterUses);
    if (Position == -1) throw EUsesClauseRefused(NoPlaceReadByAllReason);
    return Position;
}

void TAddUnitHelper::InsertUsesClause(int Position, const std::string& UnitName, IOTAEditWriter& Writer) {
    Writer.CopyTo(Position);
    Writer.Insert(Format(NewClauseText, {UnitName}).c_str());
}

// Adding C to "uses A, B;" inserts ", C" at the end of the list, giving "uses A, B, C;". With
// AfterUses it inserts " C," behind the word uses, giving "uses C, A, B;".
void TAddUnitHelper::AddToUsesClause(int Position, bool AfterUses, const std::string& UnitName, IOTAEditWriter& Writer,
                                     bool IsProgramFile) {
    Writer.CopyTo(Position);
    // A program file's list keeps one entry a line.
    const bool LineBreak = IsProgramFile || NeedsLineBreak(UnitName, Writer.CurrentPos().CharIndex);
    if (AfterUses)
        Writer.Insert((std::string(LineBreak ? LineBreakBefore : " ") + UnitName + ",").c_str());
    else
        Writer.Insert((std::string(LineBreak ? LineBreakSeparator : SameLineSeparator) + UnitName).c_str());
}

// The message can stay empty because ReasonOf supplies the wording for this type.
void TAddUnitHelper::CheckUsesClause(bool Found) {
    if (!Found) throw EUsesClauseErrors("");
}

int TAddUnitHelper::GetRightMargin() { return EditBuffer->GetBufferOptions()->GetRightMargin(); }

// With a margin of 80, an eight-letter name at column 72 stays on the line (80 is not above 80)
// and at column 73 goes to a new one.
bool TAddUnitHelper::NeedsLineBreak(const std::string& UnitName, int Column) {
    return Column + int(UnitName.size()) > GetRightMargin();
}
