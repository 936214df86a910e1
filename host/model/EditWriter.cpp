/*
 * Applies a forward pass of copies, deletions and insertions directly to the live text. Callers
 * give positions in the original text; FOriginalPos records how far the pass has come, and FShift,
 * the net growth so far, turns that into an offset in the changed text. Changing the text by other
 * means meanwhile would make both wrong.
 */
#include "host/model/EditWriter.h"

#include "host/model/EditText.h"
#include "host/model/LineEnds.h"
#include "platform/rtl/SysUtils.h"

#include <cstring>

// FText is declared before FOriginalLength, so it is set when the length is read.
TEditWriter::TEditWriter(std::shared_ptr<TEditText> Text) : FText(std::move(Text)), FOriginalLength(FText->Length()) {
    FText->BeginUndoGroup();
}

TEditWriter::~TEditWriter() { FText->EndUndoGroup(); }

void TEditWriter::CheckTarget(int Pos, const char* Operation) const {
    if (Pos < FOriginalPos)
        throw Exception(Format("%s: position %s lies behind the writer's position %s",
                               {Operation, IntToStr(Pos), IntToStr(FOriginalPos)}));
    if (Pos > FOriginalLength)
        throw Exception(Format("%s: position %s lies past the end of the text (%s)",
                               {Operation, IntToStr(Pos), IntToStr(FOriginalLength)}));
}

void TEditWriter::CopyTo(int Pos) {
    CheckTarget(Pos, "CopyTo");
    FOriginalPos = Pos;
}

void TEditWriter::DeleteTo(int Pos) {
    CheckTarget(Pos, "DeleteTo");
    // After inserting "XY" at 0, DeleteTo(3) replaces 3 characters at offset 2; the shift falls
    // from 2 to -1 and the current offset stays 2.
    FText->Replace(GetCurrentPos(), Pos - FOriginalPos, "");
    FShift -= Pos - FOriginalPos;
    FOriginalPos = Pos;
}

void TEditWriter::Insert(const char* Text) {
    std::string Inserted = Text ? Text : "";
    FText->Replace(GetCurrentPos(), 0, Inserted);
    FShift += int(Inserted.size());
}

TOTACharPos TEditWriter::CurrentPos() {
    std::vector<int> Starts = LineStarts(FText->Text());
    int Pos = GetCurrentPos();
    int Line = LineOfOffset(Starts, Pos);
    return TOTACharPos{Pos - Starts[Line], Line + 1};
}
