#include "host/model/IDEMenus.h"

#include "platform/vcl/Menus.h"

#include <initializer_list>

namespace {

struct TItemSpec {
    const char* Name;
    const char* Caption;
};

void AddMenu(TMainMenu& Menu, TItemSpec Spec, std::initializer_list<TItemSpec> Items) {
    auto* Parent = new TMenuItem(&Menu);
    Parent->SetName(Spec.Name);
    Parent->SetCaption(Spec.Caption);
    for (const TItemSpec& ItemSpec : Items) {
        auto* Item = new TMenuItem(&Menu);
        Item->SetName(ItemSpec.Name);
        Item->SetCaption(ItemSpec.Caption);
        Parent->Add(Item);
    }
    Menu.Items()->Add(Parent);
}

}  // namespace

void BuildMainMenu(TMainMenu& Menu, const TIDEMenuLayout& Layout) {
    if (!Layout.FileMenu) return;
    AddMenu(Menu, {"FileMenu", "&File"},
            {{"FileNewUnitItem", "&New Unit"},
             {"FileOpenItem", "&Open..."},
             {"FileOpenProjectItem", "Open &Project..."},
             {"FileClosedFilesItem", "&Reopen"},
             {"FileSaveItem", "&Save"},
             {"FileSaveAsItem", "Save &As..."},
             {"FileSaveAllItem", "Sa&ve All"},
             {"FileCloseItem", "&Close"},
             {"FileExitItem", "E&xit"}});
    if (!Layout.ReopenItem) delete Menu.FindItemByName("FileClosedFilesItem");
    AddMenu(Menu, {"EditMenu", "&Edit"},
            {{"EditUndoItem", "&Undo"},
             {"EditRedoItem", "&Redo"},
             {"EditCutItem", "Cu&t"},
             {"EditCopyItem", "&Copy"},
             {"EditPasteItem", "&Paste"}});
    AddMenu(Menu, {"ViewMenu", "&View"},
            {{"ViewProjectManagerItem", "&Project Manager"}, {"ViewMessagesItem", "&Messages"}});
    AddMenu(Menu, {"ProjectMenu", "&Project"}, {{"ProjectCompileItem", "&Compile"}});
    AddMenu(Menu, {"ToolsMenu", "&Tools"},
            {{"ToolsEnvironmentOptionsItem", "&Environment Options..."}, {"ToolsExpertsItem", "E&xperts..."}});
}
