#pragma once
// A module: one open file set. A unit is its .pas (or .pp) and, when there is
// one, its form file (.dfm, else Lazarus's .lfm) of the same base name, in that order; any other file is a
// module with one source editor. Projects and project groups derive from it.

#include "host/model/ModuleFileEditor.h"
#include "ide/ToolsAPI.h"

#include <string>
#include <vector>

class THostIDE;
class TSourceEditor;

class TModule : public TNotifierObject, public virtual IOTAModule {
public:
    // Content is the source file as read; FormFile is empty for no form.
    TModule(THostIDE* IDE, const std::string& FileName, const std::string& Content, const std::string& FormFile = "",
            const std::string& FormContent = "");
    ~TModule() override;

    // The source file's name; safe from any thread.
    std::string GetFileName() override;
    int GetModuleFileCount() override { return int(FEditors.size()); }
    // None for an index out of range.
    InterfacePtr<IOTAEditor> GetModuleFileEditor(int Index) override;
    // With ChangeName: asks Application->PromptForFileName for the new name
    // (a unit's, program's or package's gets the module's extension unless it
    // ends in it: "Core.Utils" is Core.Utils.pas), writes the module's files
    // under it, renames the file's heading and the open projects' references to
    // it; the old files stay. False when cancelled, refused (a name that is no
    // dotted identifier, another module's file) or when writing failed (the
    // reason is shown).
    bool Save(bool ChangeName, bool ForceSave) override;
    // Asks whether to save a modified module first; false when cancelled.
    bool Close() override;
    // When the files are looked at: the window came back to the front, or a save is about to write.
    enum class TDiskCheck { Returning, Saving };
    // Follows what other programs did to the module's files: a changed file
    // reloads into an unmodified editor, and a modified one asks: Yes reloads,
    // No keeps the editor's text (which the save writes over the file), Cancel,
    // the default, keeps both. Before a save the question is asked again even
    // when put off; false when it was put off then, so that nothing is written.
    bool CheckFilesOnDisk(TDiskCheck When = TDiskCheck::Returning);

    THostIDE* IDE() const { return FIDE; }
    TSourceEditor& SourceEditor() const { return *FSourceEditor; }
    bool IsModified();
    void ShowEditor(TModuleFileEditor* Editor);
    // The IDE lets go of the module; the module keeps its text but is no longer open.
    virtual void Detach();

protected:
    // Asks whether to save a module with unsaved work; false when the user
    // cancelled or saving failed.
    bool ConfirmClose();
    // Closing it would lose work: its text is modified.
    virtual bool HasUnsavedWork() { return IsModified(); }

    // Saving under a new name: before the files are written (changes to the
    // text become part of the heading's undo step), and once the module bears the name.
    virtual void BeforeSaveAs(const std::string& NewFileName) {}
    virtual void AfterSaveAs() {}

private:
    bool SaveFiles();
    // The file a typed name stands for: the module's extension added where the name lacks it.
    std::string ModuleFileName(const std::string& Typed);
    // The module's files under the source's new name, the source's first.
    std::vector<std::string> FileNamesFor(const std::string& NewFileName);
    // Writes the module's files under NewNames, which MaySaveAs allowed.
    bool SaveAs(const std::vector<std::string>& NewNames);
    // Whether the module's files may be written under NewNames (the source's first): a name
    // its heading can carry, and no other file overwritten unless the user says so (never
    // an open module's nor a project's module). Shows why not.
    bool MaySaveAs(const std::vector<std::string>& NewNames);
    void RenameHeading(const std::string& NewFileName);

    THostIDE* FIDE;
    TSourceEditor* FSourceEditor;  // FEditors[0]
    std::vector<InterfacePtr<TModuleFileEditor>> FEditors;
};
