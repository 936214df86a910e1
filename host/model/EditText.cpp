/*
 * Holds the text in one string with a movable gap and records each change so that it can be played
 * back. Replace stores the removed and inserted text as an edit, in the open group or as a step of
 * its own, and then calls Apply. Undo and Redo pass recorded edits through the same Apply, so the
 * gap, the count of lone breaks and the observers are kept up in one place.
 */
#include "host/model/EditText.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstring>

// Moves the gap to the end and trims it off, which makes FBuf the plain text. The reference is to
// FBuf itself, so after a later change it may show a gap again.
const std::string& TEditText::Text() const {
    MoveGap(Length());
    FBuf.resize(size_t(Length()));
    FGapLength = 0;
    return FBuf;
}

std::string TEditText::Substr(int Pos, int Len) const {
    Len = std::clamp(Len, 0, Length() - Pos);
    std::string Part;
    Part.reserve(size_t(Len));
    // A part that spans the gap is put together from two pieces, the one before the gap and the
    // one behind it.
    if (Pos < FGap) Part.append(FBuf, size_t(Pos), size_t(std::min(Len, FGap - Pos)));
    if (Pos + Len > FGap) {
        int From = std::max(Pos, FGap);
        Part.append(FBuf, size_t(From + FGapLength), size_t(Pos + Len - From));
    }
    return Part;
}

// Shifts only the characters between the old and the new gap position to the other side, so the
// cost is the distance moved.
void TEditText::MoveGap(int Pos) const {
    if (FGapLength == 0)
        ;  // nothing lies between the two parts
    else if (Pos < FGap)
        std::memmove(FBuf.data() + Pos + FGapLength, FBuf.data() + Pos, size_t(FGap - Pos));
    else if (Pos > FGap)
        std::memmove(FBuf.data() + FGap, FBuf.data() + FGap + FGapLength, size_t(Pos - FGap));
    FGap = Pos;
}

// "\r\n" counts 0 and "\n\r" counts 2. The range is cut to the text, so callers may pass one
// position beyond either end.
int TEditText::CountLoneBreaks(int From, int To) const {
    From = std::max(From, 0);
    To = std::min(To, Length());
    int Count = 0;
    for (int I = From; I < To; ++I) {
        char C = At(I);
        if ((C == '\r' && (I + 1 == Length() || At(I + 1) != '\n')) || (C == '\n' && (I == 0 || At(I - 1) != '\r')))
            ++Count;
    }
    return Count;
}

void TEditText::Replace(int Pos, int Len, const std::string& NewText) {
    if (Pos < 0 || Len < 0 || Pos > Length() || Len > Length() - Pos)
        throw Exception(Format("Edit outside the text (position %s, length %s, text length %s)",
                               {IntToStr(Pos), IntToStr(Len), IntToStr(Length())}));
    if (Len == 0 && NewText.empty()) return;
    // The removed text must be copied before Apply overwrites it. The edit is also recorded first,
    // so observers that Apply notifies already find Modified up to date.
    TEdit Edit{Pos, Substr(Pos, Len), NewText};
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
    FBuf = std::move(Text);
    FGap = FGapLength = 0;
    FLoneBreaks = CountLoneBreaks(0, Length());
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
    // An end without a begin is ignored, and an inner group's end only lowers the depth.
    if (FGroupDepth == 0 || --FGroupDepth > 0) return;
    if (FGroup.Edits.empty()) return;
    FGroup.Serial = FNextSerial++;
    FUndo.push_back(std::move(FGroup));
    FGroup = TStep{0, {}};
}

bool TEditText::Undo() { return Replay(FUndo, FRedo, true); }

bool TEditText::Redo() { return Replay(FRedo, FUndo, false); }

bool TEditText::Replay(std::vector<TStep>& From, std::vector<TStep>& To, bool Reverse) {
    // With a group open, its edits are not on the stack yet, and the positions of an older step
    // would not fit the text they have changed.
    if (From.empty() || FGroupDepth > 0) return false;
    TStep Step = std::move(From.back());
    From.pop_back();
    ApplyStep(Step, Reverse);
    To.push_back(std::move(Step));
    return true;
}

// Compares serials, not texts. Saved at step 2, an undo makes the top 1 and the text modified; a
// redo brings 2 back. A new edit after the undo gets serial 3, so it cannot pass for the saved
// step.
bool TEditText::Modified() const {
    if (FGroupDepth > 0 && !FGroup.Edits.empty()) return true;
    return TopSerial() != FSavedSerial;
}

void TEditText::MarkSaved() { FSavedSerial = TopSerial(); }

void TEditText::Apply(int Pos, int Len, const std::string& NewText) {
    // A break's loneness depends on its neighbours, so those beside the change are counted again.
    FLoneBreaks -= CountLoneBreaks(Pos - 1, Pos + Len + 1);
    MoveGap(Pos);
    // The removed characters are not erased; the gap grows over them.
    FGapLength += Len;
    int Inserted = int(NewText.size());
    if (FGapLength < Inserted) {
        // Room for many keystrokes more, so that the text is moved seldom whatever its size.
        int Room = Inserted + 4096 + Length() / 16;
        // One character typed into 1600 with no gap makes Room 1 + 4096 + 100 = 4197, which leaves
        // a gap of 4196 for the next ones.
        FBuf.insert(size_t(FGap + FGapLength), size_t(Room - FGapLength), '\0');
        FGapLength = Room;
    }
    std::memcpy(FBuf.data() + FGap, NewText.data(), NewText.size());
    FGap += Inserted;
    FGapLength -= Inserted;
    FLoneBreaks += CountLoneBreaks(Pos - 1, Pos + Inserted + 1);
    FObservers.Notify({Pos, Len, int(NewText.size())});
}

void TEditText::ApplyStep(const TStep& Step, bool Reverse) {
    if (Reverse) {
        // Each position holds in the text its predecessors left, so undo goes last to first. After
        // "ab" at 0 and "c" at 2, the "c" must go first.
        for (auto It = Step.Edits.rbegin(); It != Step.Edits.rend(); ++It)
            Apply(It->Pos, int(It->Inserted.size()), It->Removed);
    } else {
        for (const TEdit& Edit : Step.Edits) Apply(Edit.Pos, int(Edit.Removed.size()), Edit.Inserted);
    }
}
