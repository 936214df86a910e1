#pragma once
// Tools | Experts: the expert modules the IDE was asked to load, from which
// files, whether each loaded and why not; and the wizards they registered.

#include "host/model/ExpertLoader.h"
#include "ide/ToolsAPI.h"

#include <QDialog>

#include <vector>

class QTreeWidget;

class ExpertsDialog : public QDialog {
    Q_OBJECT
public:
    // Where the list of experts comes from, said in one line under it.
    ExpertsDialog(const std::vector<TExpertModule>& Modules, const std::vector<InterfacePtr<IOTAWizard>>& Wizards,
                  const QString& Sources, QWidget* Parent = nullptr);

    QTreeWidget* ModuleList() const { return FModules; }

private:
    QTreeWidget* FModules;
};
