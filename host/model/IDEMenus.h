#pragma once
// The IDE's main menu: File (named "FileMenu": New Unit, Open..., Open
// Project..., Reopen named "FileClosedFilesItem", Save, Save As..., Save All,
// Close, Exit), then Edit, View, Project (Compile) and Tools. The items have names and captions;
// the window attaches the commands.

class TMainMenu;

struct TIDEMenuLayout {
    bool FileMenu = true;    // false: a main menu without items
    bool ReopenItem = true;  // false: a File menu without "FileClosedFilesItem"
};

void BuildMainMenu(TMainMenu& Menu, const TIDEMenuLayout& Layout);
