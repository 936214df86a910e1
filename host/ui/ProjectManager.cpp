/*
 * Shows a project group as a tree of group, projects and modules, and turns activation and menu
 * choices into signals. ShowGroup compares a text signature of the group with the one last shown
 * and rebuilds the rows only on a difference; Follow then selects the row of the file being
 * followed. Rows hold a project's index rather than the project, and it is looked up in FGroup, so
 * FGroup and the rows must change together.
 */
#include "host/ui/ProjectManager.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidgetItemIterator>

namespace {
QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

// Counting starts at 1 because a missing role reads as 0, which then matches no kind.
enum Kind { GroupRow = 1, ProjectRow, ModuleRow };
constexpr int KindRole = Qt::UserRole;
constexpr int FileNameRole = Qt::UserRole + 1;
constexpr int ProjectIndexRole = Qt::UserRole + 2;  // of a project's row and its modules' rows
constexpr int UnitNameRole = Qt::UserRole + 3;

// The row has no parent yet; it belongs to the caller until it is added to the tree.
QTreeWidgetItem* Row(Kind RowKind, const QString& Text, const QString& FileName) {
    auto* row = new QTreeWidgetItem({Text});
    row->setData(0, KindRole, RowKind);
    row->setData(0, FileNameRole, FileName);
    row->setToolTip(0, FileName);
    return row;
}
}  // namespace

ProjectManager::ProjectManager(QWidget* Parent) : QTreeWidget(Parent) {
    setHeaderHidden(true);
    connect(this, &QTreeWidget::itemActivated, this, &ProjectManager::ItemActivated);
}

// Joins what the tree shows into one text, so that comparing two texts finds a change. A group "g"
// whose active project "p" has unit U in "u.pas" gives the lines "g", "*p" and "U=u.pas"; making
// another project active moves the star and so forces a rebuild. Anything new that the rows show
// must be added here too, or its changes go unseen.
QString ProjectManager::Signature(const InterfacePtr<IOTAProjectGroup>& Group) {
    if (!Group) return {};
    QStringList parts{Q(Group->GetFileName())};
    InterfacePtr<IOTAProject> active = Group->GetActiveProject();
    for (int i = 0; i < Group->GetProjectCount(); ++i) {
        InterfacePtr<IOTAProject> project = Group->GetProject(i);
        if (!project) continue;
        parts << (project == active ? "*" : "") + Q(project->GetFileName());
        for (int m = 0; m < project->GetModuleCount(); ++m)
            if (InterfacePtr<IOTAModuleInfo> info = project->GetModule(m))
                parts << Q(info->GetName()) + '=' + Q(info->GetFileName());
    }
    return parts.join('\n');
}

void ProjectManager::ShowGroup(const InterfacePtr<IOTAProjectGroup>& Group) {
    QString signature = Signature(Group);
    // The group itself is compared as well as its text, since FGroup serves later lookups. The row
    // count is 0 for no group and 1 otherwise.
    if (Group == FGroup && signature == FShown && topLevelItemCount() == (Group ? 1 : 0)) return;
    FGroup = Group;
    FShown = signature;
    // The rows are about to go, and the selection with them. Without this reset the Follow call at
    // the end would return early for the unchanged file name.
    FFollowShown = false;
    clear();
    if (!Group) return;
    QString groupFile = Q(Group->GetFileName());
    QTreeWidgetItem* groupRow = Row(GroupRow, QFileInfo(groupFile).fileName(), groupFile);
    InterfacePtr<IOTAProject> active = Group->GetActiveProject();
    for (int i = 0; i < Group->GetProjectCount(); ++i) {
        InterfacePtr<IOTAProject> project = Group->GetProject(i);
        if (!project) continue;
        QString projectFile = Q(project->GetFileName());
        QTreeWidgetItem* projectRow = Row(ProjectRow, QFileInfo(projectFile).fileName(), projectFile);
        // This is the index in the group, not the row's position. If project 1 is null and
        // skipped, project 2 sits in the second row but still keeps index 2.
        projectRow->setData(0, ProjectIndexRole, i);
        if (project == active) {
            QFont bold = projectRow->font(0);
            bold.setBold(true);
            projectRow->setFont(0, bold);
            projectRow->setToolTip(0, tr("%1 (active)").arg(projectFile));
        }
        for (int m = 0; m < project->GetModuleCount(); ++m) {
            InterfacePtr<IOTAModuleInfo> info = project->GetModule(m);
            if (!info) continue;
            QString moduleFile = Q(info->GetFileName());
            QString name = moduleFile.isEmpty() ? Q(info->GetName()) : QFileInfo(moduleFile).fileName();
            QTreeWidgetItem* moduleRow = Row(ModuleRow, name, moduleFile);
            moduleRow->setData(0, ProjectIndexRole, i);
            moduleRow->setData(0, UnitNameRole, Q(info->GetName()));
            // A unit named without its file is found on the search paths, when it is opened.
            if (moduleFile.isEmpty()) {
                moduleRow->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
                moduleRow->setToolTip(0, tr("%1, found on the search paths").arg(name));
            }
            projectRow->addChild(moduleRow);
        }
        groupRow->addChild(projectRow);
    }
    // The group row goes in with its whole subtree, and expandAll comes after it because it acts
    // on items already in the tree.
    addTopLevelItem(groupRow);
    expandAll();
    Follow(FFollowed);
}

// An exact file name wins wherever it stands, so the walk goes on after a unit without a file has
// matched by name. For "/src/unit1.pas" a fileless unit "Unit1" is remembered, the first one if
// there are several, and returned only when no row holds that very path. Dotted names match whole:
// "A.B.pas" looks for "A.B".
QTreeWidgetItem* ProjectManager::RowOf(const QString& FileName) const {
    if (FileName.isEmpty()) return nullptr;
    const QString unitName = QFileInfo(FileName).completeBaseName();
    QTreeWidgetItem* greyed = nullptr;
    for (QTreeWidgetItemIterator it(const_cast<ProjectManager*>(this)); *it; ++it) {
        QString rowFile = (*it)->data(0, FileNameRole).toString();
        if (rowFile == FileName) return *it;
        if (!greyed && rowFile.isEmpty() && (*it)->data(0, KindRole).toInt() == ModuleRow &&
            (*it)->data(0, UnitNameRole).toString().compare(unitName, Qt::CaseInsensitive) == 0)
            greyed = *it;
    }
    return greyed;
}

void ProjectManager::Follow(const QString& FileName) {
    // Asking for the same file again does nothing, so a row the user has picked meanwhile stays
    // selected until the file changes or the rows are rebuilt.
    if (FileName == FFollowed && FFollowShown) return;
    FFollowed = FileName;
    FFollowShown = true;
    QTreeWidgetItem* row = RowOf(FileName);
    if (row == currentItem() && (!row || row->isSelected())) return;
    if (row) {
        setCurrentItem(row);
        scrollToItem(row);
    } else {
        // Current item and selection are separate in Qt, so both are cleared when the file has no
        // row.
        clearSelection();
        setCurrentItem(nullptr);
    }
}

// Looks only at the group row's direct children, so a module with the same file name is not found.
// An empty tree gives null.
QTreeWidgetItem* ProjectManager::ProjectItem(const QString& FileName) const {
    QTreeWidgetItem* groupRow = topLevelItem(0);
    for (int i = 0; groupRow && i < groupRow->childCount(); ++i)
        if (groupRow->child(i)->data(0, FileNameRole).toString() == FileName) return groupRow->child(i);
    return nullptr;
}

// Null for no item and for group or module rows, so callers can pass whatever row they have and
// test the result.
InterfacePtr<IOTAProject> ProjectManager::ProjectOf(QTreeWidgetItem* Item) const {
    if (!FGroup || !Item || Item->data(0, KindRole).toInt() != ProjectRow) return nullptr;
    return FGroup->GetProject(Item->data(0, ProjectIndexRole).toInt());
}

void ProjectManager::ItemActivated(QTreeWidgetItem* Item) {
    switch (Item->data(0, KindRole).toInt()) {
        case ProjectRow:
            if (InterfacePtr<IOTAProject> project = ProjectOf(Item)) emit ActivateRequested(project);
            break;
        case ModuleRow:
            OpenModule(Item->data(0, FileNameRole).toString(), ProjectOfModule(Item),
                       Item->data(0, UnitNameRole).toString());
            break;
        default:
            break;
    }
}

// A module row carries its project's index itself, so its parent row is not needed. Item must not
// be null here, unlike in ProjectOf.
InterfacePtr<IOTAProject> ProjectManager::ProjectOfModule(QTreeWidgetItem* Item) const {
    if (!FGroup || Item->data(0, KindRole).toInt() != ModuleRow) return nullptr;
    return FGroup->GetProject(Item->data(0, ProjectIndexRole).toInt());
}

// A known file is opened directly; otherwise the unit name goes out with its project. With neither
// file nor project nothing is emitted.
void ProjectManager::OpenModule(const QString& FileName, const InterfacePtr<IOTAProject>& Project,
                                const QString& UnitName) {
    if (!FileName.isEmpty())
        emit OpenRequested(FileName);
    else if (Project)
        emit UnitRequested(Project, UnitName);
}

void ProjectManager::contextMenuEvent(QContextMenuEvent* Event) {
    QTreeWidgetItem* item = itemAt(Event->pos());
    if (!item) return;
    QMenu menu;
    QString fileName = item->data(0, FileNameRole).toString();
    // Taken now: the rows may be built anew while the menu is open.
    if (InterfacePtr<IOTAProject> owner = ProjectOfModule(item)) {
        QString unitName = item->data(0, UnitNameRole).toString();
        // The action keeps copies of the names and the project, never the row, which a rebuild
        // would delete.
        menu.addAction(tr("&Open"), this, [=, this] { OpenModule(fileName, owner, unitName); });
    } else if (!fileName.isEmpty()) {
        menu.addAction(tr("&Open"), this, [this, fileName] { emit OpenRequested(fileName); });
    }
    if (InterfacePtr<IOTAProject> project = ProjectOf(item)) {
        QAction* activate = menu.addAction(tr("&Activate"), this, [this, project] { emit ActivateRequested(project); });
        // ProjectOf returned a project, so FGroup is set at this point. The entry is greyed for
        // the project that is already active.
        activate->setEnabled(!(FGroup->GetActiveProject() == project));
    }
    // A group row without a file name adds no entries, and then no menu opens.
    if (!menu.isEmpty()) menu.exec(Event->globalPos());
}
