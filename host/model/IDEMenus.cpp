/*
 * Keeps the main menu as one table of names, captions and short-cuts, and builds the menu items
 * from it. BuildMainMenu copies names and captions into the items but not the short-cuts, which
 * callers read from IDEMenus(). A layout can leave out the whole menu or just the reopen item.
 */
#include "host/model/IDEMenus.h"

#include "platform/vcl/Keys.h"

using namespace IDEMenuNames;

const std::vector<TIDEMenu>& IDEMenus() {
    // Built on the first call and kept, so the reference stays good. Function keys count from F1:
    // VK_F1 + 3 is F4, VK_F1 + 2 is F3 and VK_F1 + 8 is F9.
    static const std::vector<TIDEMenu> Menus = {
        {{FileMenu, "&File"},
         {{FileNewUnit, "&New Unit"},
          {FileOpen, "&Open...", ShortCut('O', ssCtrl)},
          {FileOpenProject, "Open &Project..."},
          {FileClosedFiles, "&Reopen"},
          {FileSave, "&Save", ShortCut('S', ssCtrl)},
          {FileSaveAs, "Save &As..."},
          {FileSaveAll, "Sa&ve All", ShortCut('S', ssShift | ssCtrl)},
          {FileClose, "&Close", ShortCut(VK_F1 + 3, ssCtrl)},
          {FileExit, "E&xit"}}},
        {{EditMenu, "&Edit"},
         {{EditUndo, "&Undo", ShortCut('Z', ssCtrl)},
          {EditRedo, "&Redo", ShortCut('Z', ssShift | ssCtrl)},
          {EditCut, "Cu&t", ShortCut('X', ssCtrl)},
          {EditCopy, "&Copy", ShortCut('C', ssCtrl)},
          {EditPaste, "&Paste", ShortCut('V', ssCtrl)}}},
        {{SearchMenu, "&Search"},
         {{SearchFind, "&Find...", ShortCut('F', ssCtrl)},
          {SearchFindNext, "Find &Next", ShortCut(VK_F1 + 2, {})},
          {SearchReplace, "&Replace...", ShortCut('R', ssCtrl)},
          {SearchGoToLine, "&Go to Line Number...", ShortCut('G', ssCtrl)}}},
        {{ViewMenu, "&View"}, {{ViewProjectManager, "&Project Manager"}, {ViewMessages, "&Messages"}}},
        {{ProjectMenu, "&Project"}, {{ProjectCompile, "&Compile", ShortCut(VK_F1 + 8, ssCtrl)}}},
        {{ToolsMenu, "&Tools"}, {{ToolsEnvironmentOptions, "&Environment Options..."}, {ToolsExperts, "E&xperts..."}}},
    };
    return Menus;
}

void BuildMainMenu(TMainMenu& Menu, const TIDEMenuLayout& Layout) {
    // Leaves the menu as it was, without items.
    if (!Layout.FileMenu) return;
    for (const TIDEMenu& Spec : IDEMenus()) {
        // The menu passed as owner frees the items, so nothing is deleted here.
        auto* Parent = new TMenuItem(&Menu);
        Parent->SetName(Spec.Menu.Name);
        Parent->SetCaption(Spec.Menu.Caption);
        for (const TIDEMenuItem& ItemSpec : Spec.Items) {
            // The string_view makes this a comparison of text; two plain char pointers would
            // compare addresses.
            if (!Layout.ReopenItem && ItemSpec.Name == std::string_view(FileClosedFiles)) continue;
            auto* Item = new TMenuItem(&Menu);
            Item->SetName(ItemSpec.Name);
            Item->SetCaption(ItemSpec.Caption);
            Parent->Add(Item);
        }
        Menu.Items()->Add(Parent);
    }
}
