/*
 * Edits the library path and the browsing path as text, one directory a line. The constructor
 * reads both options and has PathEditor build an editor for each; accept converts the lines back
 * and stores them, while Cancel leaves the options as they were. The two static converters carry
 * the text between the ';' form and the line form.
 */
#include "host/ui/OptionsDialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }
}  // namespace

OptionsDialog::OptionsDialog(InterfacePtr<IOTAEnvironmentOptions> Options, const QString& IDERoot, QWidget* Parent,
                             const QString& Origin)
    : QDialog(Parent), FOptions(std::move(Options)) {
    setWindowTitle(tr("Environment Options"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PathEditor(tr("&Library path"), FLibraryPath, FOptions->GetOptionValue("LibraryPath")));
    layout->addWidget(PathEditor(tr("&Browsing path"), FBrowsingPath, FOptions->GetOptionValue("BrowsingPath")));

    // The root folder is filled in before Origin is appended, so a "%1" inside Origin stays as it
    // is.
    auto* note =
        new QLabel(tr("One directory a line. Find Unit and Add Unit search these directories, the library path first.\n"
                      "$(BDS) stands for the IDE's root folder, %1: the folder above the one that holds tolvane-ide. "
                      "It may be written in any letter case; no other macro is expanded.")
                       .arg(IDERoot) +
                   (Origin.isEmpty() ? QString() : "\n" + Origin));
    note->setWordWrap(true);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // accept is virtual, so this connection reaches the override that stores the paths.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 480);
}

// Edit refers to one of the two member pointers and is set here, which is why accept can read the
// editors later.
QWidget* OptionsDialog::PathEditor(const QString& Title, QPlainTextEdit*& Edit, const std::string& Value) {
    auto* box = new QGroupBox(Title);
    auto* row = new QHBoxLayout(box);
    Edit = new QPlainTextEdit(PathToLines(Value));
    Edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    row->addWidget(Edit);
    auto* add = new QPushButton(tr("Add..."));
    row->addWidget(add, 0, Qt::AlignTop);
    QPlainTextEdit* target = Edit;
    connect(add, &QPushButton::clicked, this, [this, target] {
        QString dir = QFileDialog::getExistingDirectory(this, tr("Add a directory"));
        if (dir.isEmpty()) return;
        QString text = target->toPlainText();
        // Puts the new directory on a line of its own: "a" and "/b" give "a", a break, "/b". Text
        // already ending in a break gets no second one.
        if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
        target->setPlainText(text + dir);
    });
    return box;
}

void OptionsDialog::accept() {
    // Both values are stored before the base class closes the dialog and emits accepted, so a
    // receiver of that signal reads the new paths.
    FOptions->SetOptionValue("LibraryPath", LinesToPath(FLibraryPath->toPlainText()));
    FOptions->SetOptionValue("BrowsingPath", LinesToPath(FBrowsingPath->toPlainText()));
    QDialog::accept();
}

QString OptionsDialog::PathToLines(const std::string& Path) { return Q(Path).replace(';', '\n'); }

// Only one final break is dropped: the lines "a" and "b" with a break after each give "a;b", while
// a further blank line at the end stays as an empty entry, "a;b;".
std::string OptionsDialog::LinesToPath(const QString& Lines) {
    QString path = Lines;
    // The editor's last line break ends a line; it adds no empty directory.
    if (path.endsWith('\n')) path.chop(1);
    return path.replace('\n', ';').toStdString();
}
