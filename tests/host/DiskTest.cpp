// The IDE against a disk that misbehaves: saves that are killed or fail half
// way, files that are no files, and files that other programs change.
#include "host/model/FileIO.h"
#include "host/model/HostIDE.h"
#include "host/model/Module.h"
#include "host/model/Project.h"
#include "host/model/ProjectGroup.h"
#include "host/model/SourceEditor.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScriptedUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

const char* Unit1 = "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n";

TSourceEditor& SourceOf(THostIDE& IDE, const std::string& FileName) {
    return IDE.FindOpenModule(FileName)->SourceEditor();
}

// Another program's change, written in place as most editors and tools do.
void ChangeBehindTheIDE(const std::string& FileName, const std::string& Content) {
    FILE* F = fopen(FileName.c_str(), "wb");
    ASSERT_TRUE(F);
    fwrite(Content.data(), 1, Content.size(), F);
    fclose(F);
}

std::vector<std::string> FilesIn(const std::string& Dir) {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir)) Names.push_back(Entry.path().filename());
    std::sort(Names.begin(), Names.end());
    return Names;
}

}  // namespace

// --- Saving ------------------------------------------------------------------

TEST(AtomicSave, KeepsTheModeAndWritesThroughALink) {
    TTempDir Disk;
    std::string Target = Disk.File("real/Unit1.pas", "old");
    ASSERT_EQ(chmod(Target.c_str(), 0640), 0);
    std::filesystem::create_symlink("real/Unit1.pas", Disk / "Unit1.pas");

    WriteFileBytes(Disk / "Unit1.pas", "new");
    EXPECT_TRUE(std::filesystem::is_symlink(Disk / "Unit1.pas"));
    EXPECT_EQ(Disk.Read("real/Unit1.pas"), "new");
    struct stat St;
    ASSERT_EQ(stat(Target.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 07777, 0640u);
    // Nothing is left beside the file.
    EXPECT_EQ(FilesIn(Disk / "real"), std::vector<std::string>{"Unit1.pas"});

    // A link to a file not made yet makes it.
    std::filesystem::create_symlink("real/New.pas", Disk / "New.pas");
    WriteFileBytes(Disk / "New.pas", "made");
    EXPECT_EQ(Disk.Read("real/New.pas"), "made");

    // What is no regular file is not replaced by one: a link to a device would be, as root.
    ASSERT_EQ(mkfifo((Disk / "real/Pipe.pas").c_str(), 0600), 0);
    std::filesystem::create_symlink("real/Pipe.pas", Disk / "Pipe.pas");
    try {
        WriteFileBytes(Disk / "Pipe.pas", "text");
        ADD_FAILURE() << "saved over a FIFO";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Cannot save \"" + (Disk / "Pipe.pas") + "\". It is not a regular file");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(Disk / "real/Pipe.pas"));
}

// The save loop in a child process, killed at random moments: the file on
// disk is always one version or the other, never a mix, a cut or nothing,
// and no temporary copy is left (but for one in the instant between naming
// it and renaming it, which the next save removes). A file with a second
// link is written in place: there a cut file is possible, and a copy of the
// old bytes beside it holds a whole version until the next save removes it.
TEST(AtomicSave, AKilledSaveLeavesTheOldOrTheNewFileAndNoCopy) {
    for (const bool Linked : {false, true}) {
        SCOPED_TRACE(Linked ? "two links" : "one link");
        TTempDir Disk;
        const std::string File = Disk / "Big.pas";
        const std::string Versions[2] = {std::string(4 << 20, 'a'), std::string(4 << 20, 'b') + "end."};
        auto IsAVersion = [&](const std::string& Content) { return Content == Versions[0] || Content == Versions[1]; };
        WriteFileBytes(File, Versions[0]);
        std::vector<std::string> Names = {"Big.pas"};
        if (Linked) {
            ASSERT_EQ(link(File.c_str(), (Disk / "Link.pas").c_str()), 0);
            Names.push_back("Link.pas");
        }
        std::mt19937 Random(20261222);
        int Cut = 0;
        for (int Round = 0; Round < 40; ++Round) {
            pid_t Child = fork();
            ASSERT_GE(Child, 0);
            if (Child == 0) {
                for (int I = 1;; ++I) WriteFileBytes(File, Versions[I % 2]);
            }
            usleep(std::uniform_int_distribution<useconds_t>(0, 40000)(Random));
            kill(Child, SIGKILL);
            int Status = 0;
            ASSERT_EQ(waitpid(Child, &Status, 0), Child);
            std::vector<std::string> Left = FilesIn(Disk.Root());
            std::erase_if(Left, [&](const std::string& Name) { return std::ranges::count(Names, Name) > 0; });
            ASSERT_LE(Left.size(), 1u) << "round " << Round << ": " << Left[0] << " and more";
            std::string Content = ReadFileBytes(File);
            if (IsAVersion(Content)) continue;
            ASSERT_TRUE(Linked && Left.size() == 1 && IsAVersion(Disk.Read(Left[0])))
                << "round " << Round << ": " << Content.size() << " bytes";
            ++Cut;
        }
        WriteFileBytes(File, Versions[0]);
        EXPECT_EQ(FilesIn(Disk.Root()), Names) << Cut << " saves cut";
    }
}

// A save that fails leaves the file byte for byte, keeps the buffer modified
// and says why; by rename or written in place (a file with a second link).
// The file size limit stands in for a full disk everywhere.
TEST(AtomicSave, AFailedSaveKeepsTheFileAndTheChanges) {
    for (const bool Linked : {false, true}) {
        SCOPED_TRACE(Linked ? "two links" : "one link");
        TTempDir Disk;
        std::string Pas = Disk.File("Unit1.pas", Unit1);
        std::vector<std::string> Names = {"Unit1.pas"};
        if (Linked) {
            ASSERT_EQ(link(Pas.c_str(), (Disk / "Link.pas").c_str()), 0);
            Names.insert(Names.begin(), "Link.pas");
        }
        TScriptedUser User;
        THostIDE IDE;
        ASSERT_TRUE(IDE.OpenFile(Pas));
        TSourceEditor& Editor = SourceOf(IDE, Pas);
        Editor.Replace(0, 0, "{" + std::string(64 * 1024, 'x') + "}");

        bool Saved = false;
        {
            const TFileSizeLimit Limit(4096);
            ASSERT_TRUE(Limit.Holds());
            Saved = IDE.FindOpenModule(Pas)->Save(false, true);
        }

        EXPECT_FALSE(Saved);
        EXPECT_EQ(Disk.Read("Unit1.pas"), Unit1);
        EXPECT_TRUE(Editor.GetModified());
        ASSERT_EQ(User.Exceptions.size(), 1u);
        EXPECT_EQ(User.Exceptions[0], "Cannot save \"" + Pas + "\". File too large");
        EXPECT_EQ(FilesIn(Disk.Root()), Names);
    }
}

TEST(AtomicSave, AFullDiskKeepsTheFileAndTheChanges) {
    TTempDir Disk;
    const std::string Mount = Disk / "small";
    std::filesystem::create_directory(Mount);
    if (mount("tmpfs", Mount.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    struct Unmount {
        std::string Dir;
        ~Unmount() { umount2(Dir.c_str(), MNT_DETACH); }
    } Guard{Mount};

    for (const bool Linked : {false, true}) {
        SCOPED_TRACE(Linked ? "two links" : "one link");
        const std::string Old = std::string(100 * 1024, 'o');
        std::string Pas = Mount + "/Unit1.pas";
        WriteFileBytes(Pas, Old);
        std::vector<std::string> Names = {"Unit1.pas"};
        if (Linked) {
            ASSERT_EQ(link(Pas.c_str(), (Mount + "/Link.pas").c_str()), 0);
            Names.insert(Names.begin(), "Link.pas");
        }
        TScriptedUser User;
        THostIDE IDE;
        ASSERT_TRUE(IDE.OpenFile(Pas));
        TSourceEditor& Editor = SourceOf(IDE, Pas);
        Editor.Replace(0, 0, std::string(200 * 1024, 'n'));

        EXPECT_FALSE(IDE.FindOpenModule(Pas)->Save(false, true));
        EXPECT_EQ(ReadFileBytes(Pas), Old);
        EXPECT_TRUE(Editor.GetModified());
        ASSERT_EQ(User.Exceptions.size(), 1u);
        EXPECT_EQ(User.Exceptions[0], "Cannot save \"" + Pas + "\". No space left on device");
        EXPECT_EQ(FilesIn(Mount), Names);
        for (const std::string& Name : Names) std::filesystem::remove(Mount + "/" + Name);
    }
}

// Root may write any file, but Ctrl+S does not replace one made read-only:
// it says so, and the text stays modified in the editor.
TEST(AtomicSave, AReadOnlyFileIsNotSavedOverEvenByRoot) {
    TTempDir Disk;
    std::string Pas = Disk.File("Unit1.pas", Unit1);
    ASSERT_EQ(chmod(Pas.c_str(), 0444), 0);
    TScriptedUser User;
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenFile(Pas));
    TSourceEditor& Editor = SourceOf(IDE, Pas);
    Editor.Replace(0, 0, "{ mine }");
    EXPECT_FALSE(IDE.FindOpenModule(Pas)->Save(false, true));
    EXPECT_EQ(Disk.Read("Unit1.pas"), Unit1);
    EXPECT_TRUE(Editor.GetModified());
    EXPECT_EQ(User.Exceptions, std::vector<std::string>{"Cannot save \"" + Pas + "\". It is read-only"});
}

// --- Reading -----------------------------------------------------------------

// What is no regular file, or too large, is refused at once and said.
TEST(Reading, TakesRegularFilesUpToTheLimit) {
    TTempDir Disk;
    ASSERT_EQ(mkfifo((Disk / "Pipe.pas").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", Disk / "Zero.pas");
    std::filesystem::create_directory(Disk / "Dir.pas");
    std::string Huge = Disk.File("Huge.pas", "");
    std::filesystem::resize_file(Huge, MaxFileSize + 1);
    Disk.File("Limit.pas", std::string(1000, 'x'));
    const struct {
        const char* Name;
        const char* Reason;
    } Cases[] = {
        {"Pipe.pas", "It is not a regular file"},     {"Zero.pas", "It is not a regular file"},
        {"Dir.pas", "It is not a regular file"},      {"Huge.pas", "It is larger than 64 MB"},
        {"Missing.pas", "No such file or directory"},
    };
    TScriptedUser User;
    THostIDE IDE;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        User.Exceptions.clear();
        EXPECT_FALSE(IDE.OpenFile(Disk / C.Name));
        ASSERT_EQ(User.Exceptions.size(), 1u);
        EXPECT_EQ(User.Exceptions[0], "Cannot open file \"" + (Disk / C.Name) + "\". " + C.Reason);
    }
    EXPECT_EQ(IDE.GetModuleCount(), 0);
    EXPECT_TRUE(IDE.OpenFile(Disk / "Limit.pas"));
}

TEST(Reading, AGroupNamingAFifoOrADeviceOpensWhatItCan) {
    TTempDir Disk;
    Disk.File("App.dpr", "program App; begin end.");
    ASSERT_EQ(mkfifo((Disk / "Pipe.dpr").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", Disk / "Zero.dpr");
    std::string Group = Disk.File("All.bpg",
                                  "PROJECTS = Pipe.exe Zero.exe App.exe\n"
                                  "Pipe.exe: Pipe.dpr\nZero.exe: Zero.dpr\nApp.exe: App.dpr\n");
    TScriptedUser User;
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenFile(Group));
    ASSERT_EQ(IDE.ProjectGroup()->GetProjectCount(), 1);
    EXPECT_EQ(IDE.ActiveProject()->GetFileName(), Disk / "App.dpr");
    // One message for all of them.
    EXPECT_EQ(User.Exceptions,
              std::vector<std::string>{"Cannot open file \"" + (Disk / "Pipe.dpr") + "\". It is not a regular file\r" +
                                       "Cannot open file \"" + (Disk / "Zero.dpr") + "\". It is not a regular file"});

    // A project that cannot be read leaves the open group as it is.
    User.Exceptions.clear();
    EXPECT_FALSE(IDE.OpenProject(Disk / "Pipe.dpr", true));
    EXPECT_EQ(IDE.ProjectGroup()->GetFileName(), Group);
    EXPECT_EQ(User.Exceptions.size(), 1u);
}

// The options file is read and written over and over; a FIFO in its place
// neither hangs the IDE nor is replaced by a file holding one value.
TEST(Reading, ProjectOptionsInAFifoNeitherHangNorAreReplaced) {
    TTempDir Disk;
    Disk.File("App.dpr", "program App; begin end.");
    ASSERT_EQ(mkfifo((Disk / "App.dof").c_str(), 0600), 0);
    TScriptedUser User;
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenProject(Disk / "App.dpr", true));
    InterfacePtr<IOTAProjectOptions> Options = IDE.ActiveProject()->GetProjectOptions();
    EXPECT_EQ(Options->GetOptionValue("UnitDir"), "");
    EXPECT_THROW(Options->SetOptionValue("UnitDir", "units"), Exception);
    EXPECT_TRUE(std::filesystem::is_fifo(Disk / "App.dof"));
}

// --- Files changed on disk ---------------------------------------------------

// A unit on disk and open in the IDE, with a person to answer it.
class DiskChanges : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(IDE.OpenFile(Pas)); }

    TTempDir Disk;
    std::string Pas = Disk.File("Unit1.pas", Unit1);
    TScriptedUser User;
    THostIDE IDE;
};

TEST_F(DiskChanges, AnUnmodifiedBufferFollowsTheFile) {
    TSourceEditor& Editor = SourceOf(IDE, Pas);

    // Changed in place, in another line end style.
    ChangeBehindTheIDE(Pas, "unit Unit1;\ninterface\nimplementation\nend.\n");
    IDE.CheckFilesOnDisk();
    EXPECT_EQ(Editor.Text(), "unit Unit1;\r\ninterface\r\nimplementation\r\nend.\r\n");
    EXPECT_FALSE(Editor.GetModified());
    EXPECT_EQ(Editor.FileLineEnds(), TLineEndStyle::LF);

    // Truncated.
    ChangeBehindTheIDE(Pas, "");
    IDE.CheckFilesOnDisk();
    EXPECT_EQ(Editor.Text(), "");

    // Replaced by another file renamed over it.
    std::string Other = Disk.File("Other.tmp", "unit Unit1; { replaced }");
    std::filesystem::rename(Other, Pas);
    IDE.CheckFilesOnDisk();
    EXPECT_EQ(Editor.Text(), "unit Unit1; { replaced }");
    EXPECT_FALSE(Editor.GetModified());
    // The reload is one undo step.
    EXPECT_TRUE(Editor.Undo());
    EXPECT_EQ(Editor.Text(), "");

    // Deleted: the text is all there is, so it counts as modified and is saved again.
    Editor.Redo();
    std::filesystem::remove(Pas);
    IDE.CheckFilesOnDisk();
    EXPECT_EQ(Editor.Text(), "unit Unit1; { replaced }");
    EXPECT_TRUE(Editor.GetModified());
    EXPECT_TRUE(IDE.SaveAll());
    EXPECT_EQ(Disk.Read("Unit1.pas"), "unit Unit1; { replaced }");
    EXPECT_FALSE(Editor.GetModified());
    EXPECT_TRUE(User.Questions.empty());
}

// The question's default (Enter, or nobody to ask) loses nothing, and each answer says what it does.
TEST_F(DiskChanges, TheQuestionsDefaultKeepsBothAndSavesNothing) {
    auto ExpectTold = [](const TQuestion& Question, std::vector<std::string> Answers) {
        EXPECT_EQ(Question.Flags & 0xF0F, MB_YESNOCANCEL | MB_DEFBUTTON3);
        for (const std::string& Answer : Answers)
            EXPECT_NE(Question.Text.find(Answer), std::string::npos) << Question.Text;
    };
    InterfacePtr<TModule> Module = IDE.FindOpenModule(Pas);
    TSourceEditor& Editor = Module->SourceEditor();
    const std::string Mine = "{ mine }" + std::string(Unit1);
    Editor.Replace(0, 0, "{ mine }");

    ChangeBehindTheIDE(Pas, "unit Theirs;");
    EXPECT_FALSE(Module->Save(false, true));
    ASSERT_EQ(User.Questions.size(), 1u);
    ExpectTold(User.Questions[0],
               {Pas + " has been changed on disk", "Yes reloads the file from disk and drops your changes.",
                "No saves your text over the file on disk.", "Cancel keeps both and does not save."});
    EXPECT_EQ(Disk.Read("Unit1.pas"), "unit Theirs;");
    EXPECT_EQ(Editor.Text(), Mine);
    EXPECT_TRUE(Editor.GetModified());

    // Put off: coming back asks no more about the same change; a save asks again.
    IDE.CheckFilesOnDisk();
    EXPECT_EQ(User.Questions.size(), 1u);
    EXPECT_FALSE(Module->Save(false, true));
    EXPECT_EQ(User.Questions.size(), 2u);

    // Coming back after another change asks in its own words; put off, no save writes over it.
    ChangeBehindTheIDE(Pas, "unit Theirs; { again }");
    IDE.CheckFilesOnDisk();
    ASSERT_EQ(User.Questions.size(), 3u);
    ExpectTold(User.Questions[2], {"No keeps your text; saving it then writes it over the file on disk.",
                                   "Cancel keeps both and asks again when you save."});
    EXPECT_FALSE(IDE.SaveAll());
    EXPECT_EQ(User.Questions.size(), 4u);
    EXPECT_EQ(Disk.Read("Unit1.pas"), "unit Theirs; { again }");
    EXPECT_EQ(Editor.Text(), Mine);
}

TEST_F(DiskChanges, AModifiedBufferAsksAndSaveNeverOverwritesUnseen) {
    InterfacePtr<TModule> Module = IDE.FindOpenModule(Pas);
    TSourceEditor& Editor = Module->SourceEditor();
    const std::string Mine = "{ mine }";
    Editor.Replace(0, 0, Mine);

    // Saving after another program's change asks first; No keeps the editor's text, which then replaces the file.
    ChangeBehindTheIDE(Pas, "unit Theirs;");
    User.Answers.push_back(IDNO);
    EXPECT_TRUE(Module->Save(false, true));
    ASSERT_EQ(User.Questions.size(), 1u);
    EXPECT_NE(User.Questions[0].Text.find(Pas + " has been changed on disk"), std::string::npos)
        << User.Questions[0].Text;
    EXPECT_EQ(Disk.Read("Unit1.pas"), Mine + Unit1);

    // Yes reloads, and the editor's text is one undo away.
    Editor.Replace(0, 0, Mine);
    ChangeBehindTheIDE(Pas, "unit Theirs;");
    User.Answers.push_back(IDYES);
    IDE.CheckFilesOnDisk();
    EXPECT_EQ(Editor.Text(), "unit Theirs;");
    EXPECT_FALSE(Editor.GetModified());
    EXPECT_TRUE(Editor.Undo());
    EXPECT_EQ(Editor.Text(), Mine + Mine + Unit1);

    // Kept once, the change is seen: no second question, and the next save writes.
    ChangeBehindTheIDE(Pas, "unit Again;");
    User.Answers.push_back(IDNO);
    IDE.CheckFilesOnDisk();
    IDE.CheckFilesOnDisk();
    EXPECT_EQ(User.Questions.size(), 3u);
    EXPECT_TRUE(Module->Save(false, true));
    EXPECT_EQ(User.Questions.size(), 3u);
    EXPECT_EQ(Disk.Read("Unit1.pas"), Mine + Mine + Unit1);

    // A file touched but not changed asks nothing.
    Editor.Replace(0, 0, Mine);
    ChangeBehindTheIDE(Pas, Mine + Mine + Unit1);
    IDE.CheckFilesOnDisk();
    EXPECT_EQ(User.Questions.size(), 3u);
    EXPECT_TRUE(Editor.GetModified());
}
