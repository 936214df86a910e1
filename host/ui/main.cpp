// tolvane-ide [--expert FILE]... [FILE]
//
// Starts the IDE, loads its experts and opens FILE: a project group, a
// project or any source file. The experts are the Tolvane module built beside
// the executable, the files listed under the registry key
// "\Software\Tolvane IDE\Experts" (one string value each), and every --expert.

#include "host/model/HostIDE.h"
#include "host/model/HostPaths.h"
#include "host/ui/DefaultOptions.h"
#include "host/ui/MainWindow.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/Application.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace {
constexpr const char* ExpertsKey = "\\Software\\Tolvane IDE\\Experts";

std::vector<std::string> RegisteredExperts() {
    std::vector<std::string> files;
    try {
        TRegistry registry(KEY_READ);
        if (!registry.OpenKeyReadOnly(ExpertsKey)) return files;
        TStringList names;
        registry.GetValueNames(names);
        for (int i = 0; i < names.Count(); ++i)
            if (registry.GetDataType(names[i]) == rdString) files.push_back(registry.ReadString(names[i]));
    } catch (const std::exception& E) {
        Application->ShowException(E);
    }
    return files;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("tolvane-ide");

    QCommandLineParser parser;
    parser.setApplicationDescription("The Tolvane IDE");
    parser.addHelpOption();
    QCommandLineOption expertOption("expert", "Loads the expert module FILE as well.", "FILE");
    parser.addOption(expertOption);
    parser.addPositionalArgument("file", "A project group, project or source file to open.", "[file]");
    parser.process(app);

    THostIDE host;
    SetMissingEnvironmentOptions(host);
    MainWindow window(host);

    std::vector<std::string> experts{QApplication::applicationDirPath().toStdString() + "/" TOLVANE_EXPERT_FILE};
    for (const std::string& file : RegisteredExperts()) experts.push_back(file);
    for (const QString& file : parser.values(expertOption)) experts.push_back(file.toStdString());
    std::vector<std::string> loaded, failures;
    for (const std::string& file : experts) {
        std::string name = NormalizeFileName(file);
        if (std::find(loaded.begin(), loaded.end(), name) != loaded.end()) continue;
        loaded.push_back(name);
        if (!host.LoadExpert(name)) failures.push_back(host.Experts().back().Error);
    }
    window.SetExpertSources(
        QString("Loaded at start: the Tolvane module beside tolvane-ide, the files listed under the registry key "
                "HKEY_CURRENT_USER%1, and every --expert FILE.")
            .arg(ExpertsKey));

    window.show();
    QStringList files;
    for (const QString& file : parser.positionalArguments()) files << QFileInfo(file).absoluteFilePath();
    // After the window is up, so that what fails to load or open is said over it.
    QTimer::singleShot(0, &window, [&window, &host, files, failures] {
        for (const std::string& failure : failures)
            Application->MessageBox(failure + "\n\nThe IDE runs without this expert.", "Expert not loaded",
                                    MB_OK | MB_ICONWARNING);
        for (const QString& file : files) {
            // A project opens as the IDE's project, in a group of its own; anything else in an editor.
            QString ext = QFileInfo(file).suffix().toLower();
            // What cannot be opened the IDE says itself, with the reason.
            if (ext == "dpr" || ext == "dpk")
                host.OpenProject(file.toStdString(), true);
            else
                window.OpenFileAt(file);
        }
    });
    return app.exec();
}
