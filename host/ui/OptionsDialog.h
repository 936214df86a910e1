#pragma once
// Tools | Environment Options: the library path and the browsing path.
//
// Each path is edited one directory a line and stored ';'-separated, exactly
// as the lines read, so an edit that changes nothing stores the same text.

#include "ide/ToolsAPI.h"

#include <QDialog>

class QPlainTextEdit;

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // IDERoot is what "$(BDS)" stands for.
    // Origin says where the paths' defaults came from.
    OptionsDialog(InterfacePtr<IOTAEnvironmentOptions> Options, const QString& IDERoot, QWidget* Parent = nullptr,
                  const QString& Origin = QString());

    // Writes the edited paths into the options.
    void accept() override;

    QPlainTextEdit* LibraryPathEdit() const { return FLibraryPath; }
    QPlainTextEdit* BrowsingPathEdit() const { return FBrowsingPath; }

    // "a;b" as the lines "a" and "b", and back.
    static QString PathToLines(const std::string& Path);
    static std::string LinesToPath(const QString& Lines);

private:
    QWidget* PathEditor(const QString& Title, QPlainTextEdit*& Edit, const std::string& Value);

    InterfacePtr<IOTAEnvironmentOptions> FOptions;
    QPlainTextEdit* FLibraryPath = nullptr;
    QPlainTextEdit* FBrowsingPath = nullptr;
};
