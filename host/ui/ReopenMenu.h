#pragma once
// File | Reopen: the files closed last, as the sub-items of the model's
// "FileClosedFilesItem"; choosing one opens it again. The list is kept by
// ClosedFiles from one run of the IDE to the next.

#include "host/ui/ClosedFiles.h"
#include "ide/ToolsAPI.h"

#include <QObject>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class THostIDE;
class TModule;

class ReopenMenu : public QObject {
    Q_OBJECT
public:
    // Open opens a file that is not a project; false when it cannot.
    using OpenFunc = std::function<bool(const std::string& FileName)>;

    ReopenMenu(THostIDE& Host, OpenFunc Open, QObject* Parent = nullptr);
    // The sub-items go: they call back into this object.
    ~ReopenMenu() override;

    // The modules open now; a module open before and not now was closed.
    void ModulesChanged();

private:
    void ShowList();
    void Reopen(const std::string& FileName);

    THostIDE& FHost;
    OpenFunc FOpen;
    ClosedFiles FFiles;
    bool FShowPending = false;
    std::vector<std::pair<InterfacePtr<TModule>, std::string>> FOpenModules;
};
