#pragma once
// The text of one edit buffer with its undo and redo stacks and its modified
// state. Every Replace is one undo step, except inside an undo group, whose
// changes together are one step. Used on the main thread only.
//
// The text is kept with a gap at the last change, so that a keystroke costs
// the same in a file of any size; Text() closes the gap, so code that runs on
// every keystroke reads with At and Substr instead.

#include "host/model/Observers.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// One change as observers see it: at Pos, RemovedLength characters gave way
// to InsertedLength new ones.
struct TTextChange {
    int Pos = 0;
    int RemovedLength = 0;
    int InsertedLength = 0;
};

using TTextObserver = std::function<void(const TTextChange& Change)>;

class TEditText {
public:
    TEditText() = default;
    explicit TEditText(std::string Text) { Reset(std::move(Text)); }

    const std::string& Text() const;
    int Length() const { return int(FBuf.size()) - FGapLength; }
    // Pos must lie inside the text.
    char At(int Pos) const { return Pos < FGap ? FBuf[Pos] : FBuf[Pos + FGapLength]; }
    // The part of the text at Pos, cut to the text's end.
    std::string Substr(int Pos, int Len) const;
    // The line breaks other than CR LF: each CR without an LF after it and each LF without a CR before it.
    int LoneBreakCount() const { return FLoneBreaks; }

    // Replaces Len characters at Pos by NewText. Pos and Len must lie inside the text.
    void Replace(int Pos, int Len, const std::string& NewText);
    // A new text that cannot be undone, as when a file is loaded.
    void Reset(std::string Text);

    // Groups nest; the step is closed when the outermost group ends. A group
    // without changes leaves no step.
    void BeginUndoGroup();
    void EndUndoGroup();

    bool CanUndo() const { return !FUndo.empty(); }
    bool CanRedo() const { return !FRedo.empty(); }
    // False when there is nothing to undo (or redo) or a group is open.
    bool Undo();
    bool Redo();

    // Modified: the text differs from the one last marked as saved.
    bool Modified() const;
    void MarkSaved();

    // Observers hear of every change, undo and redo included.
    int AddObserver(TTextObserver Observer) { return FObservers.Add(std::move(Observer)); }
    void RemoveObserver(int Id) { FObservers.Remove(Id); }

private:
    struct TEdit {
        int Pos;
        std::string Removed;
        std::string Inserted;
    };
    struct TStep {
        long Serial;
        std::vector<TEdit> Edits;
    };

    void Apply(int Pos, int Len, const std::string& NewText);
    void ApplyStep(const TStep& Step, bool Reverse);
    // Undo and Redo: the last step of From applied (backwards when Reverse) and moved to To.
    bool Replay(std::vector<TStep>& From, std::vector<TStep>& To, bool Reverse);
    long TopSerial() const { return FUndo.empty() ? 0 : FUndo.back().Serial; }
    void MoveGap(int Pos) const;
    // The lone line breaks among the characters [From, To), each judged with its neighbours.
    int CountLoneBreaks(int From, int To) const;

    // The text is FBuf without the FGapLength characters at FGap.
    mutable std::string FBuf;
    mutable int FGap = 0;
    mutable int FGapLength = 0;
    int FLoneBreaks = 0;
    std::vector<TStep> FUndo;
    std::vector<TStep> FRedo;
    TStep FGroup{0, {}};
    int FGroupDepth = 0;
    long FNextSerial = 1;
    // The undo stack's top step when the text was saved; 0 before any step.
    long FSavedSerial = 0;
    TObserverList<const TTextChange&> FObservers;
};

// One undo step for everything changed while it lives.
class TUndoGroup {
public:
    explicit TUndoGroup(TEditText& Text) : FText(Text) { FText.BeginUndoGroup(); }
    ~TUndoGroup() { FText.EndUndoGroup(); }
    TUndoGroup(const TUndoGroup&) = delete;
    TUndoGroup& operator=(const TUndoGroup&) = delete;

private:
    TEditText& FText;
};
