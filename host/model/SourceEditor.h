#pragma once
// The source editor of a module file: its edit buffer holds the text with
// CR LF line ends and writes the file's own line ends back when saved.
// Used on the main thread only, except GetFileName.

#include "host/model/EditText.h"
#include "host/model/LineEnds.h"
#include "host/model/ModuleFileEditor.h"

#include <memory>
#include <string>

class TEditView;

class TSourceEditor : public TModuleFileEditor, public virtual IOTAEditBuffer {
public:
    // FileContent is the file as read, in its own line ends.
    TSourceEditor(TModule* Module, std::string FileName, const std::string& FileContent,
                  InterfacePtr<IOTABufferOptions> Options);
    ~TSourceEditor() override;

    // Also while the file is gone from disk, so that the text is saved again before it is closed.
    bool GetModified() override { return FText->Modified() || FLostFile; }

    InterfacePtr<IOTAEditReader> CreateReader() override;
    InterfacePtr<IOTAEditWriter> CreateUndoableWriter() override;
    // The one view at index 0, none otherwise.
    InterfacePtr<IOTAEditView> GetTopView() override;
    InterfacePtr<IOTABufferOptions> GetBufferOptions() override { return FOptions; }

    // Writes the text with the file's line ends; the buffer counts as saved after.
    void SaveTo(const std::string& FileName) override;
    std::string FileBytes() override;
    // One undo step: what the editor held comes back with Undo.
    void Reload(const std::string& Bytes, const TFileState& State) override;
    void LostFile() override { FLostFile = true; }

    // The window's edits: each call is one undo step.
    void Replace(int Pos, int Len, const std::string& Text) { FText->Replace(Pos, Len, Text); }
    bool Undo() { return FText->Undo(); }
    bool Redo() { return FText->Redo(); }

    const std::string& Text() const { return FText->Text(); }
    TEditText& EditText() { return *FText; }
    TLineEndStyle FileLineEnds() const { return FFileLineEnds; }

private:
    std::shared_ptr<TEditText> FText;
    TLineEndStyle FFileLineEnds;
    bool FLostFile = false;
    InterfacePtr<IOTABufferOptions> FOptions;
    InterfacePtr<TEditView> FView;
};
