#pragma once
// A project: a program or library (.dpr) or a package (.dpk) whose modules
// are the `Name in 'file'` entries of its uses or contains clause, read again
// whenever its text changes. Its options live beside it in `<project>.dof`,
// an INI file whose [Directories] section holds `UnitDir=...` and the like.

#include "host/model/Module.h"

#include <mutex>
#include <string>
#include <vector>

class TModuleInfo : public TInterfacedObject, public virtual IOTAModuleInfo {
public:
    TModuleInfo(THostIDE* IDE, std::string Name, std::string FileName);

    std::string GetFileName() override { return FFileName; }
    std::string GetName() override { return FName; }
    // Raises Exception when the file cannot be opened; none for an entry without a file.
    InterfacePtr<IOTAModule> OpenModule() override;

private:
    THostIDE* FIDE;
    const std::string FName;
    const std::string FFileName;
};

class TProject : public TModule, public virtual IOTAProject {
public:
    TProject(THostIDE* IDE, const std::string& FileName, const std::string& Content);
    ~TProject() override;

    InterfacePtr<IOTAProjectOptions> GetProjectOptions() override;
    // Safe from any thread; none for an index out of range.
    int GetModuleCount() override;
    InterfacePtr<IOTAModuleInfo> GetModule(int Index) override;

    std::string OptionsFileName() { return ChangeOptionsFileName(GetFileName()); }
    // Safe from any thread.
    virtual std::string GetOptionValue(const std::string& Name);
    virtual void SetOptionValue(const std::string& Name, const std::string& Value);

    // The module file OldFileName is now NewFileName: its entry follows (unit
    // name and file reference), as one undo step in the project's text.
    virtual void ModuleFileRenamed(const std::string& OldFileName, const std::string& NewFileName);
    void Detach() override;

protected:
    // The entries' references follow the project into its new directory, and
    // the options file is written beside it.
    void BeforeSaveAs(const std::string& NewFileName) override;
    void AfterSaveAs() override { ReadEntries(); }

    // The options file of the project file ProjectFile.
    virtual std::string ChangeOptionsFileName(const std::string& ProjectFile);
    // Modules the project lists elsewhere than in its source, after the
    // source's entries; called whenever the entries are read again.
    virtual void AddListedModules(std::vector<InterfacePtr<TModuleInfo>>& Entries) {}
    void ReadEntries();

private:
    // The entry's reference to FileName as seen from Dir, in the entry's own separator style.
    static std::string QuotedReference(const std::string& Dir, const std::string& FileName,
                                       const std::string& OldReference);

    int FTextObserver;
    std::mutex FEntriesLock;
    std::vector<InterfacePtr<TModuleInfo>> FEntries;
    std::mutex FOptionsLock;
};
