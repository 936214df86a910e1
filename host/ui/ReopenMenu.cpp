/*
 * Keeps the list of closed files by comparing successive snapshots of the host's open modules.
 * ModulesChanged adds files whose module has gone to FFiles, takes out those now open, and calls
 * ShowList if the list differs. ShowList posts a rebuild of the submenu to the event loop, and
 * each item calls Reopen with its file name. After a successful reopen the entry leaves the list
 * through ModulesChanged, not through Reopen.
 */
#include "host/ui/ReopenMenu.h"

#include "host/model/HostIDE.h"
#include "host/model/IDEMenus.h"
#include "host/model/Module.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Menus.h"

#include <QTimer>

#include <algorithm>

namespace {

bool IsProjectFile(const std::string& FileName) {
    std::string ext = LowerCase(ExtractFileExt(FileName));
    return ext == ".dpr" || ext == ".dpk" || ext == ".bpg";
}

// A file name as a menu caption: a numbered access key, literal ampersands.
std::string Caption(int Index, const std::string& FileName) {
    // Indexes 0 to 8 give '1' to '9', and 9 onwards gives 'A', 'B' and so on up to 'Z' at 34.
    // Index 10 with R&D.pas becomes "&B R&&D.pas".
    std::string key(1, Index < 9 ? char('1' + Index) : char('A' + Index - 9));
    return "&" + key + " " + StringReplace(FileName, "&", "&&", rfReplaceAll);
}
}  // namespace

ReopenMenu::ReopenMenu(THostIDE& Host, OpenFunc Open, QObject* Parent)
    : QObject(Parent), FHost(Host), FOpen(std::move(Open)) {
    // The saved list is loaded first so that ModulesChanged can take out files already open.
    // ShowList is called as well because ModulesChanged asks for it only when the list changed;
    // FShowPending merges the two requests.
    FFiles.Load();
    ModulesChanged();
    ShowList();
}

ReopenMenu::~ReopenMenu() {
    TMainMenu* menu = FHost.GetMainMenu();
    if (TMenuItem* reopen = menu ? menu->FindItemByName(IDEMenuNames::FileClosedFiles) : nullptr) reopen->Clear();
}

void ReopenMenu::ModulesChanged() {
    std::vector<std::pair<InterfacePtr<TModule>, std::string>> open;
    for (const InterfacePtr<TModule>& module : FHost.Modules()) open.emplace_back(module, module->GetFileName());
    std::vector<std::string> listed = FFiles.Files();
    // Modules are matched by pointer, so saving one under a new name is not taken for a close. The
    // references held in FOpenModules keep a closed module's address from being reused before this
    // comparison.
    for (const auto& [module, fileName] : FOpenModules) {
        bool stillOpen = std::any_of(open.begin(), open.end(), [&](const auto& e) { return e.first == module; });
        // A new unit that was never saved has nothing to reopen.
        if (!stillOpen && FileExists(fileName)) FFiles.Add(fileName);
    }
    // Removing comes after adding, so a file closed and opened again as a new module between two
    // calls stays off the list.
    for (const auto& [module, fileName] : open) FFiles.Remove(fileName);
    FOpenModules = std::move(open);
    if (FFiles.Files() != listed) ShowList();
}

void ReopenMenu::ShowList() {
    // Later, not now: the list changes while one of its own items may be running.
    if (FShowPending) return;
    FShowPending = true;
    // With this object as context, the call is dropped if the object is destroyed first. The list
    // is read when the timer fires, so several changes in a row cost one rebuild.
    QTimer::singleShot(0, this, [this] {
        FShowPending = false;
        TMainMenu* menu = FHost.GetMainMenu();
        TMenuItem* reopen = menu ? menu->FindItemByName(IDEMenuNames::FileClosedFiles) : nullptr;
        if (!reopen) return;
        reopen->Clear();
        const std::vector<std::string>& files = FFiles.Files();
        for (int i = 0; i < int(files.size()); ++i) {
            auto* item = new TMenuItem(menu);
            item->SetCaption(Caption(i, files[i]));
            std::string fileName = files[i];
            item->OnClick = [this, fileName](TObject*) { Reopen(fileName); };
            reopen->Add(item);
        }
        reopen->SetEnabled(!files.empty());
    });
}

void ReopenMenu::Reopen(const std::string& FileName) {
    bool opened = IsProjectFile(FileName) ? FHost.OpenProject(FileName, true) : FOpen(FileName);
    if (opened) return;
    // The IDE has said why it could not open the file.
    FFiles.Remove(FileName);
    ShowList();
}
