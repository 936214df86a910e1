#include "editing/uAddUnitHelper.h"

#include "ide/uIDEHelpers.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Clipbrd.h"
#include "scanning/uUsesParser.h"

namespace {

const char* const ModuleName = "uAddUnitHelper";
const char* const CommandCaption = "Add Unit";

const char* const NewClauseText = "\r\n\r\nuses\r\n  %s;";
// A carriage return alone, as the editor takes it for a line break.
const char* const LineBreakSeparator = ",\r  ";
const char* const SameLineSeparator = ", ";

const char* const MoveQuestion =
    "Unit %s is already used in the implementation part.\rWould you like to move the unit to the interface part?";
const char* const ClauseErrorOfferText =
    "Could not add the selected unit because of errors in the uses clause.\r\n"
    "Would you like to copy the unit name to the clipboard?";

}  // namespace

bool IsProgramFileName(const std::string& FileName) {
    const std::string Extension = ExtractFileExt(FileName);
    return SameText(Extension, ".dpr") || SameText(Extension, ".lpr");
}

TAddUnitHelper::TAddUnitHelper() : TAddUnitHelper(GetCurrentSourceEditor()) {}

TAddUnitHelper::TAddUnitHelper(InterfacePtr<IOTASourceEditor> SourceEditor)
    : SourceEditor(std::move(SourceEditor)), EditBuffer(Supports<IOTAEditBuffer>(this->SourceEditor)) {
    Assert(bool(EditBuffer), ModuleName);
}

int TAddUnitHelper::GetDefaultSection() {
    Text = ReadEditorText(SourceEditor->CreateReader());
    if (IsProgramFileName(SourceEditor->GetFileName())) return 2;
    InterfacePtr<IOTAEditView> View = EditBuffer->GetTopView();
    Assert(bool(View), ModuleName);
    TOTAEditPos EditPos = View->GetCursorPos();
    TOTACharPos CharPos;
    View->ConvertPos(true, EditPos, CharPos);
    return IsInInterfacePart(Text, View->CharPosToPos(CharPos)) ? 0 : 1;
}

void TAddUnitHelper::AddUnitToUses(const std::string& UnitName, int Section) {
    Text = ReadEditorText(SourceEditor->CreateReader());
    if (!CheckAlreadyUsed(UnitName, Section)) return;
    if (Section == 2)
        AddToProgram(UnitName);
    else
        AddToUnit(UnitName, Section);
}

bool TAddUnitHelper::CheckAlreadyUsed(const std::string& UnitName, int Section) {
    int Clause, Position;
    if (!IsUnitUsed(UnitName, Clause, Position)) return true;
    if (Clause == 1 && Section == 0) {
        switch (Application->MessageBox(Format(MoveQuestion, {UnitName}), CommandCaption,
                                        MB_YESNOCANCEL | MB_ICONQUESTION)) {
            case IDCANCEL:
                Abort();
            case IDYES:
                // Taken out of the implementation clause, the unit must find room in
                // the interface clause, or the file would use it nowhere.
                if (!InterfaceClauseAccepts()) {
                    ClauseErrorOffer(UnitName);
                    return false;
                }
                RemoveUnit(Position);
                return true;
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

void TAddUnitHelper::RemoveUnit(int Position) {
    int RemovalStart, RemovalEnd;
    GetUnitRemovalRange(Text, Position, RemovalStart, RemovalEnd);
    InterfacePtr<IOTAEditWriter> Writer = SourceEditor->CreateUndoableWriter();
    Writer->CopyTo(RemovalStart);
    Writer->DeleteTo(RemovalEnd);
    Text = ReadEditorText(SourceEditor->CreateReader());
}

bool TAddUnitHelper::InterfaceClauseAccepts() {
    int InterfaceEnd, InterfaceUses, ImplementationEnd, ImplementationUses;
    LocateUnitSections(Text, InterfaceEnd, InterfaceUses, ImplementationEnd, ImplementationUses);
    if (InterfaceEnd == -1 || ImplementationEnd == -1) return false;
    int Position = InterfaceUses;
    return InterfaceUses == -1 || FindUsesListEnd(Position, Text, false);
}

void TAddUnitHelper::ClauseErrorOffer(const std::string& UnitName) {
    if (Application->MessageBox(ClauseErrorOfferText, CommandCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
        Clipboard()->SetAsText(UnitName);
}

template <class TBody>
void TAddUnitHelper::HandleClauseErrors(const std::string& UnitName, TBody Body) {
    InterfacePtr<IOTAEditWriter> Writer;
    try {
        Body(Writer);
    } catch (const EUsesClauseErrors&) {
        Writer.reset();
        ClauseErrorOffer(UnitName);
    }
}

void TAddUnitHelper::AddToProgram(const std::string& UnitName) {
    HandleClauseErrors(UnitName, [&](InterfacePtr<IOTAEditWriter>& Writer) {
        int HeadingEnd, UsesPos;
        LocateProgramUses(Text, HeadingEnd, UsesPos);
        CheckUsesClause(HeadingEnd != -1);
        Writer = SourceEditor->CreateUndoableWriter();
        if (UsesPos == -1)
            InsertUsesClause(HeadingEnd, UnitName, *Writer);
        else
            AppendToUsesClause(UsesPos, UnitName, Text, *Writer, true);
    });
}

void TAddUnitHelper::AddToUnit(const std::string& UnitName, int Section) {
    Assert(Section == 0 || Section == 1, ModuleName);
    HandleClauseErrors(UnitName, [&](InterfacePtr<IOTAEditWriter>& Writer) {
        int InterfaceEnd, InterfaceUses, ImplementationEnd, ImplementationUses;
        LocateUnitSections(Text, InterfaceEnd, InterfaceUses, ImplementationEnd, ImplementationUses);
        CheckUsesClause(InterfaceEnd != -1 && ImplementationEnd != -1);
        Writer = SourceEditor->CreateUndoableWriter();
        const int KeywordEnd = Section == 0 ? InterfaceEnd : ImplementationEnd;
        const int UsesPos = Section == 0 ? InterfaceUses : ImplementationUses;
        if (UsesPos == -1)
            InsertUsesClause(KeywordEnd, UnitName, *Writer);
        else
            AppendToUsesClause(UsesPos, UnitName, Text, *Writer, false);
    });
}

void TAddUnitHelper::InsertUsesClause(int Position, const std::string& UnitName, IOTAEditWriter& Writer) {
    Writer.CopyTo(Position);
    Writer.Insert(Format(NewClauseText, {UnitName}).c_str());
}

void TAddUnitHelper::AppendToUsesClause(int UsesPosition, const std::string& UnitName, const std::string& Text,
                                        IOTAEditWriter& Writer, bool IsProgramFile) {
    int Position = UsesPosition;
    if (!FindUsesListEnd(Position, Text, IsProgramFile)) throw EUsesClauseErrors("Errors in uses clause");
    Writer.CopyTo(Position);
    // A program file's list keeps one entry a line.
    const bool LineBreak = IsProgramFile || NeedsLineBreak(UnitName, Writer.CurrentPos().CharIndex);
    Writer.Insert((std::string(LineBreak ? LineBreakSeparator : SameLineSeparator) + UnitName).c_str());
}

void TAddUnitHelper::CheckUsesClause(bool Found) {
    if (!Found) throw EUsesClauseErrors("");
}

int TAddUnitHelper::GetRightMargin() { return EditBuffer->GetBufferOptions()->GetRightMargin(); }

bool TAddUnitHelper::NeedsLineBreak(const std::string& UnitName, int Column) {
    return Column + int(UnitName.size()) > GetRightMargin();
}
