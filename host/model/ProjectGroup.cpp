/*
 * Keeps the ordered list of a group's projects and generates the group's text from it. Adding,
 * removing or renaming a project and saving under a new name all lead to WriteText, which lists
 * the projects relative to a directory. FLock guards the list and the active project; longer work
 * runs on the copy that Projects returns, with the lock free.
 */
#include "host/model/ProjectGroup.h"

#include "host/model/HostIDE.h"
#include "host/model/HostPaths.h"
#include "host/model/Project.h"
#include "host/model/ProjectGroupFile.h"
#include "host/model/SourceEditor.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

TProjectGroup::TProjectGroup(THostIDE* IDE, const std::string& FileName, const std::string& Content)
    : TModule(IDE, FileName, Content) {}

InterfacePtr<IOTAProject> TProjectGroup::GetActiveProject() {
    std::lock_guard Lock(FLock);
    return InterfacePtr<IOTAProject>(FActive.get());
}

void TProjectGroup::SetActiveProject(const InterfacePtr<IOTAProject>& Project) {
    std::lock_guard Lock(FLock);
    for (auto& Member : FProjects)
        if (static_cast<IOTAProject*>(Member.get()) == Project.get()) FActive = Member;
}

int TProjectGroup::GetProjectCount() {
    std::lock_guard Lock(FLock);
    return int(FProjects.size());
}

InterfacePtr<IOTAProject> TProjectGroup::GetProject(int Index) {
    std::lock_guard Lock(FLock);
    if (Index < 0 || Index >= int(FProjects.size())) return nullptr;
    return InterfacePtr<IOTAProject>(FProjects[Index].get());
}

std::vector<InterfacePtr<TProject>> TProjectGroup::Projects() {
    std::lock_guard Lock(FLock);
    return FProjects;
}

std::vector<std::string> TProjectGroup::ListedProjectFiles() {
    std::vector<std::string> Files;
    for (const std::string& Reference : ParseProjectGroup(SourceEditor().Text()))
        Files.push_back(ResolveProjectPath(ExtractFileDir(GetFileName()), Reference));
    return Files;
}

bool TProjectGroup::Close() {
    if (!IDE() || !ConfirmClose()) return false;
    // Set before the first project closes, so that RemoveProject leaves the text listing them all.
    // The loop runs over a copy because the list may shrink meanwhile.
    FClosing = true;
    for (auto& Project : Projects()) {
        if (!Project->Close()) {
            FClosing = false;
            return false;
        }
    }
    IDE()->CloseModule(*this);
    return true;
}

bool TProjectGroup::HasUnsavedWork() { return IsModified() || (!FileExists(GetFileName()) && GetProjectCount() > 0); }

void TProjectGroup::AddProject(const InterfacePtr<TProject>& Project, bool UpdateText) {
    {
        std::lock_guard Lock(FLock);
        if (std::find(FProjects.begin(), FProjects.end(), Project) != FProjects.end()) return;
        FProjects.push_back(Project);
        if (!FActive) FActive = Project;
    }
    // WriteText takes FLock again through Projects, and a std::mutex cannot be locked twice by one
    // thread, so the block above has to end first.
    if (UpdateText) WriteText(ExtractFileDir(GetFileName()));
}

void TProjectGroup::RemoveProject(const TProject* Project) {
    InterfacePtr<TProject> Removed;  // released after the lock
    {
        std::lock_guard Lock(FLock);
        auto It = std::find_if(FProjects.begin(), FProjects.end(),
                               [Project](const auto& Member) { return Member.get() == Project; });
        if (It == FProjects.end()) return;
        // This reference keeps the project from being destroyed by the erase while FLock is held.
        Removed = *It;
        FProjects.erase(It);
        // With A, B and C in the group and B active, removing B makes A active; removing another
        // project leaves B active.
        if (FActive == Removed) FActive = FProjects.empty() ? nullptr : FProjects.front();
    }
    if (!FClosing) WriteText(ExtractFileDir(GetFileName()));
}

void TProjectGroup::ProjectRenamed() { WriteText(ExtractFileDir(GetFileName())); }

// The file name is still the old one, so a different directory gets past WriteText's early return
// and the references are rewritten for the new place.
void TProjectGroup::BeforeSaveAs(const std::string& NewFileName) { WriteText(ExtractFileDir(NewFileName)); }

void TProjectGroup::WriteText(const std::string& Dir) {
    std::vector<std::string> Files, References;
    for (auto& Project : Projects()) Files.push_back(Project->GetFileName());
    // The text as written stays while it lists the same projects from the same place.
    if (Dir == ExtractFileDir(GetFileName()) && ListedProjectFiles() == Files) return;
    // For a group in /w the project /w/app/P.dpr is listed as app/P.dpr; saved into /w/out, the
    // group lists it as ../app/P.dpr.
    for (const std::string& File : Files) References.push_back(RelativePath(Dir, File));
    std::string Text = ConvertLineEnds(WriteProjectGroup(References), TLineEndStyle::CRLF);
    // The whole text is replaced, so anything in it beyond the generated rules does not survive a
    // change of membership.
    SourceEditor().Replace(0, int(SourceEditor().Text().size()), Text);
    // A group that was never saved has nothing on disk to differ from.
    if (!FileExists(GetFileName())) SourceEditor().EditText().MarkSaved();
}
