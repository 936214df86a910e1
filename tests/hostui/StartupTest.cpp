// The IDE started on a settings file it cannot use: the window opens, a message
// names the file and says why, the defaults serve from memory, the file stays.
#include "host/model/HostIDE.h"
#include "host/ui/DefaultOptions.h"
#include "host/ui/MainWindow.h"
#include "host/ui/Startup.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <string>
#include <vector>

namespace {

// Tries startup against unusable settings in three ways: in process for each row of BadFiles, in
// process on a full tmpfs, and as separately launched programs. TBadStore turns a row into a real
// file or directory, and its path travels in the TOLVANE_IDE_REGISTRY environment variable, which
// is set before a host is built or a program started. In process, PrepareIDE only returns its
// notices; ShowStartupNotices then puts them in message boxes. Once the host or program is gone,
// the file is compared with what it held before.
struct TBadFile {
    const char* Name;
    const char* Text;  // nullptr: a directory stands where the file should be
    bool ReadOnly;
    const char* Reason;
    bool Large = false;  // Text ends in an open string, which a run of letters closes past the size limit
};

const TBadFile BadFiles[] = {
    {"does not parse", "[HKEY_CURRENT_USER\\Software]\n", false, "(1): the first line must be REGEDIT4"},
    {"cut off mid-string", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbisk\\Vintrel]\n\"FindExtensions\"=\".pa",
     false, "(4): a quoted text is not closed"},
    {"a directory", nullptr, false, "Is a directory"},
    {"read-only without the defaults", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=\"b\"\n\n", true,
     "the file is read-only"},
    {"larger than the limit", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=\"", false,
     ": larger than 64 MB", true},
};

// The bad file in its own folder; what it holds, to compare after the run.
class TBadStore {
public:
    explicit TBadStore(const TBadFile& Bad) : FFile(FDir.filePath("registry.reg").toStdString()) {
        if (!Bad.Text) {
            QDir().mkpath(QString::fromStdString(FFile));
        } else {
            // Out closes at the end of this block, so its buffered bytes are on disk before
            // Content() reads them back.
            QFile Out(QString::fromStdString(FFile));
            EXPECT_TRUE(Out.open(QIODevice::WriteOnly));
            Out.write(Bad.Text);
            // The letters alone reach MaxFileSize and the text before them takes the file past it.
            // The closing quote keeps the syntax whole, so size is the only thing wrong.
            if (Bad.Large) Out.write(QByteArray(MaxFileSize, 'x') + "\"\n\n");
        }
        // The mode changes after the writing, since an ordinary user could not open a 0444 file to
        // fill it.
        if (Bad.ReadOnly) chmod(FFile.c_str(), 0444);
        FBefore = Content();
    }
    const std::string& File() const { return FFile; }
    std::string Content() const {
        QFile In(QString::fromStdString(FFile));
        return In.open(QIODevice::ReadOnly) ? In.readAll().toStdString() : "<not a file>";
    }
    // A directory cannot be opened as a file, so Content() gives the same placeholder before and
    // after, and the folder lists no files. The other rows list one; a second would be something
    // startup left behind.
    bool Unchanged() const { return Content() == FBefore && QDir(FDir.path()).entryList(QDir::Files).size() <= 1; }

private:
    // FDir must stay declared before FFile, whose initializer asks it for the path.
    QTemporaryDir FDir;
    std::string FFile;
    std::string FBefore;
};

TEST(Startup, OnABadSettingsFileTheWindowOpensAndSaysWhichFileAndWhy) {
    const QByteArray OldRegistry = qgetenv("TOLVANE_IDE_REGISTRY");
    for (const TBadFile& Bad : BadFiles) {
        SCOPED_TRACE(Bad.Name);
        TBadStore Store(Bad);
        qputenv("TOLVANE_IDE_REGISTRY", QByteArray::fromStdString(Store.File()));
        std::vector<std::string> Asked;
        Application->OnMessageBox = [&](const std::string& Text, const std::string& Caption, int) {
            Asked.push_back(Caption + ": " + Text);
            return IDOK;
        };
        {
            // The inner block destroys the window, then the host, before Unchanged() runs, so a
            // write made during their teardown is caught too.
            THostIDE Host;
            MainWindow Window(Host);
            const std::vector<TStartupNotice> Notices = PrepareIDE(Host, TOLVANE_BIN_DIR "/libtolvane.so", {});
            Window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
            ShowStartupNotices(Notices);

            ASSERT_EQ(Asked.size(), 1u) << (Asked.empty() ? "nothing said" : Asked.front());
            // Caption and text were joined with ": ", so a match at position 0 proves the caption
            // is "Settings file".
            EXPECT_EQ(Asked[0].rfind("Settings file: ", 0), 0u) << Asked[0];
            EXPECT_NE(Asked[0].find(Store.File()), std::string::npos) << Asked[0];
            EXPECT_NE(Asked[0].find(Bad.Reason), std::string::npos) << Asked[0];
            ASSERT_EQ(Host.Experts().size(), 1u);
            EXPECT_TRUE(Host.Experts()[0].Error.empty()) << Host.Experts()[0].Error;
            EXPECT_EQ(Host.LibraryPath(), DefaultLibraryPath(Host.RootDir()));
            EXPECT_EQ(Host.BrowsingPath(), DefaultBrowsingPath(Host.RootDir()));
        }
        // The handler refers to Asked, which ends with this round of the loop.
        Application->OnMessageBox = nullptr;
        EXPECT_TRUE(Store.Unchanged());
    }
    qputenv("TOLVANE_IDE_REGISTRY", OldRegistry);
}

// A disk that fills up under the settings file: the notice gives the system's reason.
TEST(Startup, OnAFullDiskTheNoticeSaysWhy) {
    QTemporaryDir Dir;
    const std::string Mount = Dir.filePath("small").toStdString();
    QDir().mkpath(QString::fromStdString(Mount));
    if (mount("tmpfs", Mount.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    // Declared after Dir, so the unmount comes before the temporary folder is deleted, also when
    // an assertion returns early.
    struct Unmount {
        std::string Dir;
        ~Unmount() { umount2(Dir.c_str(), MNT_DETACH); }
    } Guard{Mount};
    const std::string File = Mount + "/registry.reg";
    const QByteArray Text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=\"b\"\n\n";
    QFile Out(QString::fromStdString(File));
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(Text);
    Out.close();
    QFile Filler(QString::fromStdString(Mount + "/filler"));
    // Unbuffered, so a write fails as soon as the disk is full. With 4096-byte pages the 64 KB
    // hold 16: the settings file has one, the filler takes 15, and its next write ends the loop.
    ASSERT_TRUE(Filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (Filler.write(QByteArray(4096, 'f')) > 0) {}
    Filler.close();

    const QByteArray OldRegistry = qgetenv("TOLVANE_IDE_REGISTRY");
    qputenv("TOLVANE_IDE_REGISTRY", QByteArray::fromStdString(File));
    std::vector<TStartupNotice> Notices;
    {
        THostIDE Host;
        MainWindow Window(Host);
        Notices = PrepareIDE(Host, TOLVANE_BIN_DIR "/libtolvane.so", {});
        EXPECT_EQ(Host.LibraryPath(), DefaultLibraryPath(Host.RootDir()));
    }
    qputenv("TOLVANE_IDE_REGISTRY", OldRegistry);

    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_EQ(Notices[0].Caption, "Settings file");
    EXPECT_NE(Notices[0].Text.find(File + " cannot take the default library and browsing paths: Failed to set data "
                                          "for 'LibraryPath': No space left on device."),
              std::string::npos)
        << Notices[0].Text;
    QFile In(QString::fromStdString(File));
    ASSERT_TRUE(In.open(QIODevice::ReadOnly));
    // The failed save must not have truncated or partly overwritten the old text.
    EXPECT_EQ(In.readAll(), Text);
}

// The program itself, which used to end at once with an uncaught exception:
// each one is still up, its message waiting for an answer, a while later.
TEST(Startup, TheProgramKeepsRunningOnEachBadSettingsFile) {
    // Stores, Programs and BadFiles share one index. Programs is declared last and so destroyed
    // first, which ends any process still running before its folder goes.
    std::vector<std::unique_ptr<TBadStore>> Stores;
    std::vector<std::unique_ptr<QProcess>> Programs;
    for (const TBadFile& Bad : BadFiles) {
        Stores.push_back(std::make_unique<TBadStore>(Bad));
        auto Program = std::make_unique<QProcess>();
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("TOLVANE_IDE_REGISTRY", QString::fromStdString(Stores.back()->File()));
        Environment.insert("QT_QPA_PLATFORM", "offscreen");
        Program->setProcessEnvironment(Environment);
        Program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Program->start(TOLVANE_BIN_DIR "/tolvane-ide", QStringList());
        ASSERT_TRUE(Program->waitForStarted());
        Programs.push_back(std::move(Program));
    }
    // One wait serves all five programs, as they run side by side. It also handles events, which
    // lets QProcess notice an exit before state() is asked.
    QTest::qWait(2000);
    for (size_t I = 0; I < Programs.size(); ++I) {
        SCOPED_TRACE(BadFiles[I].Name);
        EXPECT_EQ(Programs[I]->state(), QProcess::Running) << "exit code " << Programs[I]->exitCode();
        Programs[I]->kill();
        Programs[I]->waitForFinished();
        EXPECT_TRUE(Stores[I]->Unchanged());
    }
}

}  // namespace
