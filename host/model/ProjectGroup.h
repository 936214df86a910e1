#pragma once
// A project group (.bpg, format in ProjectGroupFile.h): its projects in
// order and the active one, the first unless another is set. The group's
// text follows its membership.

#include "host/model/Module.h"

#include <mutex>
#include <string>
#include <vector>

class TProject;

class TProjectGroup : public TModule, public virtual IOTAProjectGroup {
public:
    // Content is the group file as read, empty for a group not saved yet.
    TProjectGroup(THostIDE* IDE, const std::string& FileName, const std::string& Content);

    // Closes the group's projects first; false when the user cancelled.
    bool Close() override;

    // Safe from any thread; none when the group is empty or the index out of range.
    InterfacePtr<IOTAProject> GetActiveProject() override;
    // A project outside the group is ignored.
    void SetActiveProject(const InterfacePtr<IOTAProject>& Project) override;
    int GetProjectCount() override;
    InterfacePtr<IOTAProject> GetProject(int Index) override;

    // The project files the group's text lists, as full paths.
    std::vector<std::string> ListedProjectFiles();
    // UpdateText false while the group is read from its file.
    void AddProject(const InterfacePtr<TProject>& Project, bool UpdateText = true);
    void RemoveProject(const TProject* Project);
    std::vector<InterfacePtr<TProject>> Projects();
    void ProjectRenamed();

protected:
    // Also a new group that lists projects but was never written: its text
    // counts as saved, as there is no file for it to differ from.
    bool HasUnsavedWork() override;
    void BeforeSaveAs(const std::string& NewFileName) override;

private:
    void WriteText(const std::string& Dir);

    std::mutex FLock;
    std::vector<InterfacePtr<TProject>> FProjects;
    InterfacePtr<TProject> FActive;
    bool FClosing = false;  // the projects leave, the text stays
};
