#pragma once
// The rename worker: saves the current unit under a new name through the IDE,
// if the user agrees corrects the old name in the uses clauses of the active
// project's files and the code's references through it, and deletes the old
// unit's files and compiled unit. Every file that refers to the new name is
// saved before an old file goes, so the files on disk always name files that exist.
#include "ide/ToolsAPI.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/Component.h"

#include <string>

class TRenameUnitHelper : public TObject {
public:
    explicit TRenameUnitHelper(InterfacePtr<IOTAModule> Module);
    std::string ClassName() const override { return "TRenameUnitHelper"; }

    // Returns when the rename is done, declined or cancelled; raises EAbort when
    // the user cancels a read-only question, leaving what was saved and what was not deleted.
    void Run();

protected:
    void DeleteFiles(const TStringList& List);
    // Never one of the files the module was saved to; asks before deleting a read-only file;
    // other failures pass silently.
    void DeleteOldFile(const std::string& FileName);
    // Whether FileName reaches one of the module's files as they are now.
    bool IsSavedFile(const std::string& FileName);
    void DeleteCompiledUnit(const std::string& FileName);
    std::string GetUnitName(const std::string& FileName);
    // Asks the scan question and corrects the project's files, each saved once corrected; a
    // module opened for the scan alone is closed again. False when a corrected file could not be saved.
    bool CorrectReferences(const std::string& OldFileName, const std::string& NewFileName);
    // Saves the open projects that list NewFileName (the IDE renamed their entries); false when one failed.
    bool SaveProjectsListing(const std::string& NewFileName);
    // Replaces the first use of OldName in the editor's uses clauses and, in a file that uses
    // the unit by either name, the references through it (OldName.Symbol), as one undo step.
    // True when it changed the text.
    bool ReplaceUnitReference(const InterfacePtr<IOTASourceEditor>& SourceEditor, const std::string& OldName,
                              const std::string& NewName);

    InterfacePtr<IOTAModule> Module;
};

// True when the attributes can be read and have the read-only bit.
bool IsFileReadOnly(const std::string& FileName);
// Clears the read-only bit and keeps the others; nothing when the attributes cannot be read.
void ClearReadOnly(const std::string& FileName);
