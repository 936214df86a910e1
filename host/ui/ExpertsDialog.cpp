/*
 * Builds the whole dialog in its constructor: a row for each module, a row for each wizard, and a
 * line of text under them. The rows hold copies of the texts, so later changes to the two vectors
 * do not reach an open dialog. The widgets are made without a parent; the dialog comes to own them
 * when its layout takes them.
 */
#include "host/ui/ExpertsDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }
}  // namespace

ExpertsDialog::ExpertsDialog(const std::vector<TExpertModule>& Modules,
                             const std::vector<InterfacePtr<IOTAWizard>>& Wizards, const QString& Sources,
                             QWidget* Parent)
    : QDialog(Parent), FModules(new QTreeWidget) {
    setWindowTitle(tr("Experts"));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(tr("Expert modules:")));
    FModules->setRootIsDecorated(false);
    FModules->setHeaderLabels({tr("Module"), tr("File"), tr("State")});
    for (const TExpertModule& module : Modules) {
        QString fileName = Q(module.FileName);
        auto* row = new QTreeWidgetItem({QFileInfo(fileName).fileName(), fileName,
                                         module.Loaded ? tr("Loaded") : tr("Not loaded: %1").arg(Q(module.Error))});
        // The state is repeated as its own tool tip, since a load error can be wider than the
        // column.
        row->setToolTip(2, row->text(2));
        FModules->addTopLevelItem(row);
    }
    FModules->header()->setStretchLastSection(true);
    // Measured after the rows are in, because the width comes from the contents present at the
    // call.
    FModules->resizeColumnToContents(0);
    FModules->resizeColumnToContents(1);
    layout->addWidget(FModules);

    layout->addWidget(new QLabel(tr("Wizards they registered:")));
    auto* wizards = new QTreeWidget;
    wizards->setRootIsDecorated(false);
    wizards->setHeaderLabels({tr("Name"), tr("ID")});
    for (const InterfacePtr<IOTAWizard>& wizard : Wizards)
        wizards->addTopLevelItem(new QTreeWidgetItem({Q(wizard->GetName()), Q(wizard->GetIDString())}));
    layout->addWidget(wizards);

    auto* sources = new QLabel(Sources);
    sources->setWordWrap(true);
    layout->addWidget(sources);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close has the reject role in Qt, so the box emits rejected for it, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 420);
}
