#include "host/model/EditText.h"

#include "platform/rtl/SysUtils.h"

void TEditText::Replace(int Pos, int Len, const std::string& NewText) {
    if (Pos < 0 || Len < 0 || Pos > Length() || Len > Length() - Pos)
        throw Exception(Format("Edit outside the text (position %s, length %s, text length %s)",
                               {IntToStr(Pos), IntToStr(Len), IntToStr(Length())}));
    if (Len == 0 && NewText.empty()) return;
    TEdit Edit{Pos, FText.substr(Pos, Len), NewText};
    FRedo.clear();
    if (FGroupDepth > 0) {
        FGroup.Edits.push_back(std::move(Edit));
    } else {
        FUndo.push_back(TStep{FNextSerial++, {std::move(Edit)}});
    }
    Apply(Pos, Len, NewText);
}

void TEditText::Reset(std::string Text) {
    int OldLength = Length();
    FText = std::move(Text);
    FUndo.clear();
    FRedo.clear();
    FGroup.Edits.clear();
    FSavedSerial = 0;
    FObservers.Notify({0, OldLength, Length()});
}

void TEditText::BeginUndoGroup() {
    if (FGroupDepth++ == 0) FGroup = TStep{0, {}};
}

void TEditText::EndUndoGroup() {
    if (FGroupDepth == 0 || --FGroupDepth > 0) return;
    if (FGroup.Edits.empty()) return;
    FGroup.Serial = FNextSerial++;
    FUndo.push_back(std::move(FGroup));
    FGroup = TStep{0, {}};
}

bool TEditText::Undo() {
    if (FUndo.empty() || FGroupDepth > 0) return false;
    TStep Step = std::move(FUndo.back());
    FUndo.pop_back();
    ApplyStep(Step, true);
    FRedo.push_back(std::move(Step));
    return true;
}

bool TEditText::Redo() {
    if (FRedo.empty() || FGroupDepth > 0) return false;
    TStep Step = std::move(FRedo.back());
    FRedo.pop_back();
    ApplyStep(Step, false);
    FUndo.push_back(std::move(Step));
    return true;
}

bool TEditText::Modified() const {
    if (FGroupDepth > 0 && !FGroup.Edits.empty()) return true;
    return TopSerial() != FSavedSerial;
}

void TEditText::MarkSaved() { FSavedSerial = TopSerial(); }

void TEditText::Apply(int Pos, int Len, const std::string& NewText) {
    FText.replace(Pos, Len, NewText);
    FObservers.Notify({Pos, Len, int(NewText.size())});
}

void TEditText::ApplyStep(const TStep& Step, bool Reverse) {
    if (Reverse) {
        for (auto It = Step.Edits.rbegin(); It != Step.Edits.rend(); ++It)
            Apply(It->Pos, int(It->Inserted.size()), It->Removed);
    } else {
        for (const TEdit& Edit : Step.Edits) Apply(Edit.Pos, int(Edit.Removed.size()), Edit.Inserted);
    }
}
