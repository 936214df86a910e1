#pragma once
// View | Project Manager: the project group, its projects and their modules.
//
// The active project is shown in bold; double-clicking a project, or its
// context menu, makes it the active one. Double-clicking a module asks for it
// to be opened; one named without its file (greyed) asks for its unit to be
// found on the search paths. The selection follows the file being edited.

#include "ide/ToolsAPI.h"

#include <QTreeWidget>

class ProjectManager : public QTreeWidget {
    Q_OBJECT
public:
    explicit ProjectManager(QWidget* Parent = nullptr);

    // Shows the group as it is now (none shows nothing); a group that has not
    // changed since it was last shown is left as it is, expanded rows and all.
    void ShowGroup(const InterfacePtr<IOTAProjectGroup>& Group);
    // The row of the project with that file, or none.
    QTreeWidgetItem* ProjectItem(const QString& FileName) const;
    // Selects the row of the file (the first, in the order shown), else a greyed
    // row of its unit's name, else none; again whenever the rows are built anew.
    void Follow(const QString& FileName);

signals:
    void OpenRequested(const QString& FileName);
    // A module the project names without its file.
    void UnitRequested(const InterfacePtr<IOTAProject>& Project, const QString& UnitName);
    void ActivateRequested(const InterfacePtr<IOTAProject>& Project);

protected:
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    void ItemActivated(QTreeWidgetItem* Item);
    void OpenModule(const QString& FileName, const InterfacePtr<IOTAProject>& Project, const QString& UnitName);
    InterfacePtr<IOTAProject> ProjectOf(QTreeWidgetItem* Item) const;
    InterfacePtr<IOTAProject> ProjectOfModule(QTreeWidgetItem* Item) const;
    QTreeWidgetItem* RowOf(const QString& FileName) const;

    static QString Signature(const InterfacePtr<IOTAProjectGroup>& Group);

    InterfacePtr<IOTAProjectGroup> FGroup;
    QString FShown;
    QString FFollowed;
    bool FFollowShown = false;  // FFollowed's row is selected in the rows as they are
};
