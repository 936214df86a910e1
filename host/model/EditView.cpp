/*
 * Converts between editor positions, character positions and text offsets. Columns count from 1
 * and character indexes from 0, while lines count from 1 in both. The conversions to and from
 * offsets work out the line starts from the current text on each call, so an edit leaves no stale
 * table behind.
 */
#include "host/model/EditView.h"

#include "host/model/EditText.h"
#include "host/model/LineEnds.h"
#include "host/model/SourceEditor.h"

#include <algorithm>

TEditView::TEditView(TSourceEditor* Editor, std::shared_ptr<TEditText> Text)
    : FEditor(Editor), FText(std::move(Text)) {}

InterfacePtr<IOTAEditBuffer> TEditView::GetBuffer() { return InterfacePtr<IOTAEditBuffer>(FEditor); }

void TEditView::ConvertPos(bool EdPosToCharPos, TOTAEditPos& EditPos, TOTACharPos& CharPos) {
    if (EdPosToCharPos) {
        // A column of 0 or less becomes index 0.
        CharPos.CharIndex = std::max(EditPos.Col - 1, 0);
        CharPos.Line = EditPos.Line;
    } else {
        EditPos.Col = CharPos.CharIndex + 1;
        EditPos.Line = CharPos.Line;
    }
}

int TEditView::CharPosToPos(const TOTACharPos& CharPos) {
    const std::string& Text = FText->Text();
    std::vector<int> Starts = LineStarts(Text);
    int Line = std::clamp(CharPos.Line - 1, 0, int(Starts.size()) - 1);
    int End = LineEndOffset(Text, Starts, Line);
    // For a line from offset 10 to 14, index 2 gives 12, index 9 gives 14 and index -1 gives 10.
    return std::min(Starts[Line] + std::max(CharPos.CharIndex, 0), End);
}

TOTACharPos TEditView::PosToCharPos(int Pos) {
    std::vector<int> Starts = LineStarts(FText->Text());
    Pos = std::clamp(Pos, 0, FText->Length());
    int Line = LineOfOffset(Starts, Pos);
    return TOTACharPos{Pos - Starts[Line], Line + 1};
}
