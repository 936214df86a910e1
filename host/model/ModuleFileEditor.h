#pragma once
// The editors of a module's files: the base they share, and the form file's
// editor, which keeps the file's bytes and writes them again under a new name.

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

private:
    TModule* FModule;
    std::mutex FLock;
    std::string FFileName;
};

class TFormEditor : public TModuleFileEditor {
public:
    TFormEditor(TModule* Module, std::string FileName, std::string Content);
    void SaveTo(const std::string& FileName) override;

private:
    std::string FContent;
};
