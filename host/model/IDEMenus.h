#pragma once
// The IDE's main menu: File (named "FileMenu": New Unit, Open..., Open
// Project..., Reopen named "FileClosedFilesItem", Save, Save As..., Save All,
// Close, Exit), then Edit, Search (Find, Find Next, Replace, Go to Line Number), View, Project (Compile)
// and Tools. The model's items have names and
// captions; the window attaches the commands and binds the short-cuts.

#include "platform/vcl/Menus.h"

#include <vector>

// The names of the IDE's own menus and items, each written here once: the expert finds "FileMenu"
// and "FileClosedFilesItem" by name, and the window attaches its commands to the others.
namespace IDEMenuNames {
inline constexpr const char* FileMenu = "FileMenu";
inline constexpr const char* FileNewUnit = "FileNewUnitItem";
inline constexpr const char* FileOpen = "FileOpenItem";
inline constexpr const char* FileOpenProject = "FileOpenProjectItem";
inline constexpr const char* FileClosedFiles = "FileClosedFilesItem";
inline constexpr const char* FileSave = "FileSaveItem";
inline constexpr const char* FileSaveAs = "FileSaveAsItem";
inline constexpr const char* FileSaveAll = "FileSaveAllItem";
inline constexpr const char* FileClose = "FileCloseItem";
inline constexpr const char* FileExit = "FileExitItem";
inline constexpr const char* EditMenu = "EditMenu";
inline constexpr const char* EditUndo = "EditUndoItem";
inline constexpr const char* EditRedo = "EditRedoItem";
inline constexpr const char* EditCut = "EditCutItem";
inline constexpr const char* EditCopy = "EditCopyItem";
inline constexpr const char* EditPaste = "EditPasteItem";
inline constexpr const char* SearchMenu = "SearchMenu";
inline constexpr const char* SearchFind = "SearchFindItem";
inline constexpr const char* SearchFindNext = "SearchFindNextItem";
inline constexpr const char* SearchReplace = "SearchReplaceItem";
inline constexpr const char* SearchGoToLine = "SearchGoToLineItem";
inline constexpr const char* ViewMenu = "ViewMenu";
inline constexpr const char* ViewProjectManager = "ViewProjectManagerItem";
inline constexpr const char* ViewMessages = "ViewMessagesItem";
inline constexpr const char* ProjectMenu = "ProjectMenu";
inline constexpr const char* ProjectCompile = "ProjectCompileItem";
inline constexpr const char* ToolsMenu = "ToolsMenu";
inline constexpr const char* ToolsEnvironmentOptions = "ToolsEnvironmentOptionsItem";
inline constexpr const char* ToolsExperts = "ToolsExpertsItem";
}  // namespace IDEMenuNames

struct TIDEMenuItem {
    const char* Name;
    const char* Caption;
    TShortCut ShortCut = 0;  // none
};

struct TIDEMenu {
    TIDEMenuItem Menu;
    std::vector<TIDEMenuItem> Items;
};

// The menus and their items in menu order, with the short-cuts the window binds.
const std::vector<TIDEMenu>& IDEMenus();

struct TIDEMenuLayout {
    bool FileMenu = true;    // false: a main menu without items
    bool ReopenItem = true;  // false: a File menu without "FileClosedFilesItem"
};

void BuildMainMenu(TMainMenu& Menu, const TIDEMenuLayout& Layout);
