#pragma once
// The editors of a module's files: the base they share, and the form file's
// editor, which keeps the file's bytes and writes them again under a new name.
// Each editor remembers the file as it last read or wrote it, so that a change
// that another program made on disk is noticed instead of overwritten.

#include "host/model/FileIO.h"
#include "ide/ToolsAPI.h"

#include <mutex>
#include <string>

class TModule;

class TModuleFileEditor : public TNotifierObject, public virtual IOTAEditor {
public:
    TModuleFileEditor(TModule* Module, std::string FileName);

    // Safe from any thread.
    std::string GetFileName() override;
    bool GetModified() override { return false; }
    // None once the module is closed.
    InterfacePtr<IOTAModule> GetModule() override;
    void Show() override;

    TModule* Module() const { return FModule; }
    void SetFileName(const std::string& FileName);
    // Writes the editor's content to FileName; raises Exception on failure.
    virtual void SaveTo(const std::string& FileName) = 0;
    // Called by the module when it closes.
    void DetachModule() { FModule = nullptr; }

    enum class TDiskChange { None, Changed, Gone };
    // How the file on disk differs from what the editor last read or wrote; for
    // Changed, Bytes and State are the file's new content and state. A file
    // whose content is what the editor holds or last saw counts as unchanged.
    TDiskChange DiskChange(std::string& Bytes, TFileState& State);
    // The editor has seen the file in this state with this content.
    void NoteDiskContent(const TFileState& State, const std::string& Bytes);
    // The user put off deciding about the file in this state: the window's
    // return asks no more about it, a save still does.
    void PutOffDiskChange(const TFileState& State) { FPutOffState = State; }
    bool IsPutOff(const TFileState& State) const { return State.Exists && State == FPutOffState; }
    // The content as it would be written to the file.
    virtual std::string FileBytes() = 0;
    // The file's content replaces the editor's; it counts as saved after.
    virtual void Reload(const std::string& Bytes, const TFileState& State) = 0;
    // The file is gone or cannot be read any more: what the editor holds is all there is.
    virtual void LostFile() {}

protected:
    // The file as written: the state that WriteFileBytes answered.
    void WriteFile(const std::string& FileName, const std::string& Bytes);

private:
    TModule* FModule;
    std::mutex FLock;
    std::string FFileName;
    TFileState FDiskState;
    size_t FDiskHash = 0;
    TFileState FPutOffState;
};

class TFormEditor : public TModuleFileEditor {
public:
    TFormEditor(TModule* Module, std::string FileName, std::string Content);
    void SaveTo(const std::string& FileName) override;
    std::string FileBytes() override { return FContent; }
    void Reload(const std::string& Bytes, const TFileState& State) override;

private:
    std::string FContent;
};
