// The IDE's module list: opening, closing and renaming modules, the front
// editor, projects and the project group.
#include "host/model/HostIDE.h"

#include "host/model/FileIO.h"
#include "host/model/HostPaths.h"
#include "host/model/LazarusProject.h"
#include "host/model/Module.h"
#include "host/model/Project.h"
#include "host/model/ProjectGroup.h"
#include "host/model/SourceEditor.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"

#include <optional>

namespace {

// The extension in lower case with its dot, so "Unit1.PAS" gives ".pas" and the comparisons below
// need no case handling.
std::string Extension(const std::string& FileName) { return LowerCase(ExtractFileExt(FileName)); }
// Group files (.bpg, .lpg) are not in this list, which is why OpenProject tests for them before it
// calls this.
bool IsProjectFile(const std::string& FileName) {
    return Extension(FileName) == ".dpr" || Extension(FileName) == ".dpk" || Extension(FileName) == ".lpk" ||
           IsLazarusMainUnit(FileName);
}

}  // namespace

// --- Module services -------------------------------------------------------

InterfacePtr<IOTAModule> THostIDE::CurrentModule() {
    std::lock_guard Lock(FLock);
    // The last entry of FShownEditors is the front editor; SetFrontEditor keeps that order.
    if (FShownEditors.empty()) return nullptr;
    return InterfacePtr<IOTAModule>(FShownEditors.back()->Module());
}

InterfacePtr<IOTAModule> THostIDE::FindModule(const std::string& FileName) {
    return InterfacePtr<IOTAModule>(FindOpenModule(FileName).get());
}

// Looks at each file editor of a module, not just its source, so the name of an open form file
// finds its unit. The names are compared exactly, hence the normalizing first.
InterfacePtr<TModule> THostIDE::FindOpenModule(const std::string& FileName) {
    const std::string Name = NormalizeFileName(FileName);
    std::lock_guard Lock(FLock);
    for (auto& Module : FModules)
        for (int I = 0; I < Module->GetModuleFileCount(); ++I)
            if (Module->GetModuleFileEditor(I)->GetFileName() == Name) return Module;
    return nullptr;
}

// Unlike FindOpenModule, compares with SameFile instead of by exact name. Except lets a caller
// leave out the module it is asking about.
InterfacePtr<TModule> THostIDE::ModuleHoldingFile(const std::string& FileName, const TModule* Except) {
    for (auto& Module : Modules()) {
        if (Module.get() == Except) continue;
        for (int I = 0; I < Module->GetModuleFileCount(); ++I)
            if (SameFile(Module->GetModuleFileEditor(I)->GetFileName(), FileName)) return Module;
    }
    return nullptr;
}

// Asks the open projects for their listed files, whether or not those files are open themselves.
// When several projects list the file, the one opened first answers.
InterfacePtr<TProject> THostIDE::ProjectListingFile(const std::string& FileName) {
    for (auto& Module : Modules()) {
        auto* Project = dynamic_cast<TProject*>(Module.get());
        if (!Project) continue;
        for (int I = 0; I < Project->GetModuleCount(); ++I) {
            const std::string Listed = Project->GetModule(I)->GetFileName();
            // Entries without a file name are passed over before SameFile sees them.
            if (!Listed.empty() && SameFile(Listed, FileName)) return InterfacePtr<TProject>(Project);
        }
    }
    return nullptr;
}

int THostIDE::GetModuleCount() {
    std::lock_guard Lock(FLock);
    return int(FModules.size());
}

// An index is good until the next close: erasing a module moves the later ones down by one. An
// index out of range gives null.
InterfacePtr<IOTAModule> THostIDE::GetModule(int Index) {
    std::lock_guard Lock(FLock);
    if (Index < 0 || Index >= int(FModules.size())) return nullptr;
    return InterfacePtr<IOTAModule>(FModules[Index].get());
}

// Answers a copy, so callers can loop without holding FLock while modules open or close. The
// copied references keep a module alive even if it is closed during the loop.
std::vector<InterfacePtr<TModule>> THostIDE::Modules() {
    std::lock_guard Lock(FLock);
    return FModules;
}

InterfacePtr<TModuleFileEditor> THostIDE::FrontEditor() {
    std::lock_guard Lock(FLock);
    return FShownEditors.empty() ? nullptr : FShownEditors.back();
}

// FShownEditors runs from the editor shown longest ago to the front one. With A, B, C shown,
// bringing A to the front gives B, C, A; closing A's module then leaves C in front.
void THostIDE::SetFrontEditor(TModuleFileEditor* Editor) {
    {
        std::lock_guard Lock(FLock);
        // Holds the editor while the erase drops the list's own reference to it.
        InterfacePtr<TModuleFileEditor> Shown(Editor);
        std::erase(FShownEditors, Shown);
        FShownEditors.push_back(Shown);
    }
    // Sent after the lock is released, as observers may ask for FrontEditor, which takes FLock.
    FObservers.Notify(THostChange::FrontEditor);
}

InterfacePtr<TProjectGroup> THostIDE::ProjectGroup() {
    std::lock_guard Lock(FLock);
    return FProjectGroup;
}

// Null without a group, without an active project, or when the active project is not a TProject.
InterfacePtr<TProject> THostIDE::ActiveProject() {
    InterfacePtr<TProjectGroup> Group = ProjectGroup();
    if (!Group) return nullptr;
    return InterfacePtr<TProject>(dynamic_cast<TProject*>(Group->GetActiveProject().get()));
}

// --- Editor services -------------------------------------------------------

InterfacePtr<IOTAEditBuffer> THostIDE::TopBuffer() { return Supports<IOTAEditBuffer>(FrontEditor()); }

InterfacePtr<IOTAEditView> THostIDE::TopView() {
    InterfacePtr<IOTAEditBuffer> Buffer = TopBuffer();
    return Buffer ? Buffer->GetTopView() : nullptr;
}

// --- Opening and closing ---------------------------------------------------

InterfacePtr<TModule> THostIDE::CreateModule(const std::string& FileName) {
    // Filled by the same read that gives the content. A failed read raises out of this method;
    // OpenOrShow turns that into a message.
    TFileState State;
    std::string Content = ReadFileBytes(FileName, &State);
    InterfacePtr<TModule> Module;
    // A unit's form file: .dfm, else Lazarus's .lfm.
    const std::string Ext = Extension(FileName);
    std::string FormFile = ChangeFileExt(FileName, ".dfm"), FormContent;
    // Just a candidate name at this point: the unit branch below checks that the file exists, and
    // a form that cannot be read leaves the unit to open without it.
    if (!FileExists(FormFile)) FormFile = ChangeFileExt(FileName, ".lfm");
    // Must come before the IsProjectFile branch, which accepts these files too and would make a
    // plain TProject of them.
    if (Extension(FileName) == ".lpk" || IsLazarusMainUnit(FileName)) {
        Module = new TLazarusProject(this, FileName, Content);
    } else if (IsProjectFile(FileName)) {
        Module = new TProject(this, FileName, Content);
    } else if (Extension(FileName) == ".bpg") {
        Module = new TProjectGroup(this, FileName, Content);
    } else if ((Ext == ".pas" || Ext == ".pp") && FileExists(FormFile) && TryReadFileBytes(FormFile, FormContent)) {
        Module = new TModule(this, FileName, Content, FormFile, FormContent);
    } else {
        Module = new TModule(this, FileName, Content);
    }
    // The state of the file as read, not as it may be a moment later.
    Module->SourceEditor().NoteDiskContent(State, Content);
    return Module;
}

// Does not look for duplicates; OpenModule and NewUnit make sure beforehand that the name is not
// open yet.
void THostIDE::AddModule(const InterfacePtr<TModule>& Module) {
    {
        std::lock_guard Lock(FLock);
        FModules.push_back(Module);
    }
    FObservers.Notify(THostChange::Modules);
}

// A file that is already open gives its existing module, without reading the disk again.
// CreateModule does not list what it makes, so the new module is added here.
InterfacePtr<TModule> THostIDE::OpenModule(const std::string& FileName) {
    const std::string Name = NormalizeFileName(FileName);
    if (InterfacePtr<TModule> Open = FindOpenModule(Name)) return Open;
    InterfacePtr<TModule> Module = CreateModule(Name);
    if (Module) AddModule(Module);
    return Module;
}

void THostIDE::ShowSourceEditor(TModule& Module) { SetFrontEditor(&Module.SourceEditor()); }

bool THostIDE::OpenFile(const std::string& FileName) {
    // A Lazarus project file opens as its program.
    const std::string Name = LazarusProgramFile(NormalizeFileName(FileName));
    // A group opens as the group; a Lazarus program or package as the project, as Lazarus opens them.
    const std::string Ext = Extension(Name);
    // A group that is already open goes on to be shown; OpenProject would close it first and read
    // it again.
    if ((Ext == ".bpg" || Ext == ".lpg") && !FindOpenModule(Name)) return OpenProject(Name, true);
    // The .lpi test uses the name as given, because Name is by now the program's, which may have
    // an extension other than .lpr.
    const bool ProjectFile = Ext == ".lpr" || Ext == ".lpk" || Extension(FileName) == ".lpi";
    // Once the project is open, the second call finds its module and goes on to show its editor.
    if (ProjectFile && !FindOpenModule(Name)) return OpenProject(Name, true) && OpenFile(Name);
    InterfacePtr<TModule> Module = OpenOrShow(Name);
    if (!Module) return false;
    ShowSourceEditor(*Module);
    return true;
}

// An empty file gives an empty string, while a failed read gives no value, so callers must test
// the optional and not the text.
std::optional<std::string> THostIDE::ReadOrShow(const std::string& FileName, TFileState* State) {
    try {
        return ReadFileBytes(FileName, State);
    } catch (const Exception& E) {
        Application->ShowException(E);
        return std::nullopt;
    }
}

// Null means that the user has already seen the error; callers just give up without a second
// message.
InterfacePtr<TModule> THostIDE::OpenOrShow(const std::string& FileName) {
    try {
        return OpenModule(FileName);
    } catch (const Exception& E) {
        Application->ShowException(E);
        return nullptr;
    }
}

bool THostIDE::OpenProject(const std::string& ProjName, bool NewProjGroup) {
    const std::string Name = LazarusProgramFile(NormalizeFileName(ProjName));
    // Both kinds of group replace the current group whatever NewProjGroup says.
    if (Extension(Name) == ".bpg") return OpenProjectGroup(Name);
    if (Extension(Name) == ".lpg") return OpenLazarusGroup(Name);
    if (!IsProjectFile(Name)) {
        // The exception is built for its message and shown, not thrown.
        Application->ShowException(Exception(Format("Cannot open project \"%s\". It is not a project file", {Name})));
        return false;
    }
    // Read before the current group closes, so that a file that cannot be read changes nothing.
    if (!FindOpenModule(Name) && !ReadOrShow(Name)) return false;
    // Closing can be refused, and then the new project is not opened.
    if (NewProjGroup && !CloseProjectGroup()) return false;
    // Null when the file fails to open here, or when it is open as a module that is not a project.
    auto Project = InterfacePtr<TProject>(dynamic_cast<TProject*>(OpenOrShow(Name).get()));
    if (!Project) return false;
    InterfacePtr<TProjectGroup> Group = ProjectGroup();
    if (!Group) {
        // A group made up for a lone project: /src/App.dpr gets /src/AppGroup.bpg as its name and
        // starts empty. Nothing is written to disk here.
        Group = new TProjectGroup(this, ChangeFileExt(Name, "") + "Group.bpg", "");
        InstallProjectGroup(Group);
    }
    Group->AddProject(Project);
    Group->SetActiveProject(InterfacePtr<IOTAProject>(Project.get()));
    // Sent after the project is both added and active, so observers see the finished group.
    FObservers.Notify(THostChange::ProjectGroup);
    return true;
}

bool THostIDE::OpenProjectGroup(const std::string& FileName) {
    TFileState State;
    std::optional<std::string> Content = ReadOrShow(FileName, &State);
    // The order matters: a group that cannot be read leaves the current one open.
    if (!Content || !CloseProjectGroup()) return false;
    InterfacePtr<TProjectGroup> Group(new TProjectGroup(this, FileName, *Content));
    Group->SourceEditor().NoteDiskContent(State, *Content);
    // Installed before its projects open, so that observers told of each new module already find
    // the new group.
    InstallProjectGroup(Group);
    // A project that cannot be read is left out and said, all of them in one message: a crafted
    // group may name thousands.
    constexpr size_t MaxShownFailures = 10;
    std::vector<std::string> Failures;
    for (const std::string& ProjectFile : Group->ListedProjectFiles()) {
        // Entries of other kinds are passed over without a message.
        if (!IsProjectFile(ProjectFile)) continue;
        try {
            // A project that is already open is reused, as OpenModule answers the existing module.
            if (auto Project = InterfacePtr<TProject>(dynamic_cast<TProject*>(OpenModule(ProjectFile).get())))
                Group->AddProject(Project, false);
        } catch (const Exception& E) {
            // One unreadable project does not keep the rest from opening.
            Failures.push_back(E.Message());
        }
    }
    if (!Failures.empty()) {
        std::string Text;
        // With 13 failures, the first ten messages are shown, followed by "and 3 more".
        for (size_t I = 0; I < Failures.size() && I < MaxShownFailures; ++I) Text += (I ? "\r" : "") + Failures[I];
        if (Failures.size() > MaxShownFailures)
            Text += "\r" + Format("and %s more", {IntToStr(int64_t(Failures.size() - MaxShownFailures))});
        Application->ShowException(Exception(Text));
    }
    FObservers.Notify(THostChange::ProjectGroup);
    // True even if some or all of the projects failed, since the group itself is open.
    return true;
}

bool THostIDE::OpenLazarusGroup(const std::string& FileName) {
    std::optional<std::string> Content = ReadOrShow(FileName);
    if (!Content) return false;
    const std::vector<std::string> Targets = ParseLazarusGroupFile(*Content);
    if (Targets.empty()) {
        Application->ShowException(
            Exception(Format("Cannot open project group \"%s\". It lists no project", {FileName})));
        return false;
    }
    // A new group of its projects, never written until saved: the group's own text is not this IDE's to write.
    bool First = true;
    for (const std::string& Target : Targets) {
        // Targets are taken relative to the group file's own folder, and a project file is turned
        // into its program.
        const std::string Project = LazarusProgramFile(ResolveProjectPath(ExtractFileDir(FileName), Target));
        // This also passes over a group listed within the group, so groups do not nest.
        if (!IsProjectFile(Project)) continue;
        // First serves as NewProjGroup: the first project closes the old group and the later ones
        // join the new one. A failure ends the loop, and the answer is true if an earlier project
        // did open.
        if (!OpenProject(Project, First)) return !First;
        First = false;
    }
    // False when no target was a project file; the old group is then still open.
    return !First;
}

// The list and FProjectGroup change under one lock, so no reader sees a group that is missing from
// the modules. Callers send the ProjectGroup notice themselves once the projects are in.
void THostIDE::InstallProjectGroup(const InterfacePtr<TProjectGroup>& Group) {
    {
        std::lock_guard Lock(FLock);
        FModules.emplace_back(Group.get());
        FProjectGroup = Group;
    }
    FObservers.Notify(THostChange::Modules);
}

// True when no group is open, so callers can treat false as a refusal to close.
bool THostIDE::CloseProjectGroup() {
    InterfacePtr<TProjectGroup> Group = ProjectGroup();
    return !Group || Group->Close();
}

bool THostIDE::CloseFile(const std::string& FileName) {
    InterfacePtr<TModule> Module = FindOpenModule(FileName);
    return Module && Module->Close();
}

void THostIDE::CheckFilesOnDisk() {
    for (auto& Module : Modules()) Module->CheckFilesOnDisk();
}

bool THostIDE::SaveAll() {
    bool Saved = true;
    // Save stands before the && so that it still runs after an earlier module failed.
    for (auto& Module : Modules()) Saved = Module->Save(false, false) && Saved;
    return Saved;
}

bool THostIDE::CloseAll() {
    if (!CloseProjectGroup()) return false;
    // The list is copied after the group has closed, so what closed with it is not visited. The
    // first refusal stops the loop; modules closed before it stay closed.
    for (auto& Module : Modules())
        if (!Module->Close()) return false;
    return true;
}

InterfacePtr<TModule> THostIDE::NewUnit(const std::string& Dir) {
    std::string FileName, UnitName;
    // The empty name starts the loop. Open modules are checked as well as the disk, because a new
    // unit has no file until it is saved: with Unit1.pas on disk and an unsaved Unit2.pas open,
    // the result is Unit3.pas.
    for (int N = 1; FileName.empty() || FileExists(FileName) || FindOpenModule(FileName); ++N) {
        UnitName = "Unit" + IntToStr(N);
        FileName = NormalizeFileName(IncludeTrailingPathDelimiter(Dir) + UnitName + ".pas");
    }
    InterfacePtr<TModule> Module(new TModule(this, FileName, ""));
    // The skeleton goes in as an edit of an empty source, not as the content the module was
    // created with.
    Module->SourceEditor().Replace(0, 0,
                                   "unit " + UnitName + ";\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n");
    // Listed before it is shown, so that observers of the front editor find its module in the
    // list.
    AddModule(Module);
    ShowSourceEditor(*Module);
    return Module;
}

// Takes the module out of the shared lists under the lock, then out of the message view and its
// group, detaches it, and notifies last, when the state is consistent again.
void THostIDE::CloseModule(TModule& Module) {
    InterfacePtr<TModule> Closed(&Module);  // alive until the lists let go of it
    bool FrontChanged = false, GroupChanged = false;
    InterfacePtr<TProjectGroup> Group;
    {
        std::lock_guard Lock(FLock);
        std::erase(FModules, Closed);
        size_t Shown = FShownEditors.size();
        std::erase_if(FShownEditors, [&](const auto& Editor) { return Editor->Module() == &Module; });
        // Set when any editor of the module was dropped, even if a different module's editor was
        // in front.
        FrontChanged = Shown != FShownEditors.size();
        if (FProjectGroup.get() == &Module) {
            FProjectGroup.reset();
            GroupChanged = true;
        }
        // Read after the reset above, so it is null when the module being closed is the group
        // itself.
        Group = FProjectGroup;
    }
    if (auto* Project = dynamic_cast<TProject*>(&Module)) {
        FMessageView.RemoveProject(Project->GetFileName());
        if (Group) {
            Group->RemoveProject(Project);
            GroupChanged = true;
        }
    }
    Module.Detach();
    FObservers.Notify(THostChange::Modules);
    if (FrontChanged) FObservers.Notify(THostChange::FrontEditor);
    if (GroupChanged) FObservers.Notify(THostChange::ProjectGroup);
}

// Expects the module to carry its new name already; the old one is needed to find what still
// refers to it.
void THostIDE::ModuleRenamed(TModule& Module, const std::string& OldFileName) {
    const std::string NewFileName = Module.GetFileName();
    for (auto& Open : Modules()) {
        auto* Project = dynamic_cast<TProject*>(Open.get());
        // The renamed module is left out: this call is for the other projects that may list the
        // file.
        if (Project && Project != &Module) Project->ModuleFileRenamed(OldFileName, NewFileName);
    }
    InterfacePtr<TProjectGroup> Group = ProjectGroup();
    // Messages are kept under the project's file name, and CloseModule later removes them by the
    // name the project has then.
    if (dynamic_cast<TProject*>(&Module)) FMessageView.ProjectRenamed(OldFileName, NewFileName);
    if (Group && dynamic_cast<TProject*>(&Module)) Group->ProjectRenamed();
    FObservers.Notify(THostChange::Modules);
}
