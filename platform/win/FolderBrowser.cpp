/*
 * Passes the request to the hook when one is set, otherwise to Qt's dialog.
 */
#include "platform/win/FolderBrowser.h"

#include <QApplication>
#include <QFileDialog>

std::function<bool(const std::string& Title, std::string& Directory, QWidget* Owner)> OnBrowseForFolder;

bool BrowseForFolder(const std::string& Title, std::string& Directory, QWidget* Owner) {
    if (OnBrowseForFolder) return OnBrowseForFolder(Title, Directory, Owner);
    // A dialog needs a QApplication; without one the request counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;  // nobody to ask
    const QString Chosen = QFileDialog::getExistingDirectory(
        Owner, QString::fromStdString(Title), QString::fromStdString(Directory), QFileDialog::ShowDirsOnly);
    // Qt returns an empty string on cancel.
    if (Chosen.isEmpty()) return false;
    Directory = Chosen.toStdString();
    return true;
}
