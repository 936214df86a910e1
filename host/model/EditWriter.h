#pragma once
// The undoable writer. It walks the text as it was when the writer was
// created, forward only, and changes the buffer at once, so a reader sees the
// changes while the writer lives; all its changes are one undo step, closed
// when the writer goes.

#include "ide/ToolsAPI.h"

#include <memory>

class TEditText;

class TEditWriter : public TInterfacedObject, public virtual IOTAEditWriter {
public:
    explicit TEditWriter(std::shared_ptr<TEditText> Text);
    ~TEditWriter() override;

    // A position behind the writer's or past the original text raises Exception.
    void CopyTo(int Pos) override;
    void DeleteTo(int Pos) override;
    void Insert(const char* Text) override;
    TOTACharPos CurrentPos() override;
    // The writer's offset in the new text.
    int GetCurrentPos() override { return FOriginalPos + FShift; }

private:
    void CheckTarget(int Pos, const char* Operation) const;

    std::shared_ptr<TEditText> FText;
    int FOriginalLength;
    int FOriginalPos = 0;  // in the text as it was
    int FShift = 0;        // new text offset minus original offset
};
