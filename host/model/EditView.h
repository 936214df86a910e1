#pragma once
// A view of a source buffer: a cursor and the conversions between editor
// positions, character positions and offsets into the buffer's CR LF text.
// A tab counts as one column.

#include "ide/ToolsAPI.h"

#include <memory>

class TEditText;
class TSourceEditor;

class TEditView : public TInterfacedObject, public virtual IOTAEditView {
public:
    TEditView(TSourceEditor* Editor, std::shared_ptr<TEditText> Text);

    // None once the buffer is gone.
    InterfacePtr<IOTAEditBuffer> GetBuffer() override;
    TOTAEditPos GetCursorPos() override { return FCursor; }
    void SetCursorPos(const TOTAEditPos& Pos) override { FCursor = Pos; }
    void ConvertPos(bool EdPosToCharPos, TOTAEditPos& EditPos, TOTACharPos& CharPos) override;
    // The line and the index are clamped into the text; an index past the
    // line's end gives the end of that line.
    int CharPosToPos(const TOTACharPos& CharPos) override;
    TOTACharPos PosToCharPos(int Pos) override;

    // Called by the buffer when it goes.
    void DetachEditor() { FEditor = nullptr; }

private:
    TSourceEditor* FEditor;
    std::shared_ptr<TEditText> FText;
    TOTAEditPos FCursor;
};
