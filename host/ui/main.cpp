// tolvane-ide [--expert FILE]... [FILE] | --version | --help
//
// Starts the IDE, loads its experts and opens FILE: a project group, a
// project or any source file. The experts are the Tolvane module built beside
// the executable (or installed in its private library folder), the files listed under the registry key
// "\Software\Tolvane IDE\Experts" (one string value each), and every --expert.

#include "host/model/HostIDE.h"
#include "host/ui/DefaultOptions.h"
#include "host/ui/MainWindow.h"
#include "host/ui/Startup.h"
#include "platform/vcl/Application.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("tolvane-ide");
    QApplication::setApplicationVersion(TOLVANE_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription("The Tolvane IDE");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption expertOption("expert", "Loads the expert module FILE as well.", "FILE");
    parser.addOption(expertOption);
    parser.addPositionalArgument("file", "A project group, project or source file to open.", "[file]");
    parser.process(app);

    THostIDE host;
    MainWindow window(host);
    std::vector<std::string> extra;
    for (const QString& file : parser.values(expertOption)) extra.push_back(file.toStdString());
    const std::vector<TStartupNotice> notices =
        PrepareIDE(host, DefaultExpertModule(QApplication::applicationDirPath().toStdString()), extra);
    window.SetExpertSources(QString("Loaded at start: the Tolvane module (beside tolvane-ide, or in its installed "
                                    "library folder), the files listed under the registry key "
                                    "HKEY_CURRENT_USER%1, and every --expert FILE.")
                                .arg(ExpertsKey));

    window.show();
    QStringList files;
    for (const QString& file : parser.positionalArguments()) files << QFileInfo(file).absoluteFilePath();
    // After the window is up, so that what fails to load or open is said over it.
    QTimer::singleShot(0, &window, [&window, &host, files, notices] {
        ShowStartupNotices(notices);
        for (const QString& file : files) {
            // A project opens as the IDE's project, in a group of its own; anything else in an editor.
            QString ext = QFileInfo(file).suffix().toLower();
            // What cannot be opened the IDE says itself, with the reason.
            if (ext == "dpr" || ext == "dpk" || ext == "lpr" || ext == "lpi")
                host.OpenProject(file.toStdString(), true);
            else
                window.OpenFileAt(file);
        }
    });
    return app.exec();
}
