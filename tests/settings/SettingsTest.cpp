// The settings store: its defaults, what reading and writing create, and the values' types.
#include "settings/SettingsStore.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Registry.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct TSavedSize {
    std::optional<int> Width;  // each one only when applied
    std::optional<int> Height;
};

// The leading :: calls the store's loader, which this helper would otherwise hide. A member left
// empty means that its callback never ran, which a plain int could not tell from a stored 0.
TSavedSize LoadDialogSize(const std::string& ClassName) {
    TSavedSize Size;
    ::LoadDialogSize(
        ClassName, [&](int Width) { Size.Width = Width; }, [&](int Height) { Size.Height = Height; });
    return Size;
}

class Settings : public ::testing::Test {
protected:
    // Googletest makes a new fixture for each test, so each starts with an empty folder and a
    // settings file that does not exist yet.
    void SetUp() override { UseStore(File); }
    static void UseStore(const std::string& FileName) { setenv("TOLVANE_IDE_REGISTRY", FileName.c_str(), 1); }

    static void Store(const std::function<void(TRegistry&)>& Write) {
        // Writes past the store's own functions, so that a test can set up states those would not
        // leave. A failed ASSERT returns from Store alone: Write is then skipped and the calling
        // test goes on.
        TRegistry Reg(KEY_ALL_ACCESS);
        ASSERT_TRUE(Reg.OpenKey(SettingsKey, true));
        Write(Reg);
    }

    // Must stay above File, whose initializer uses it; members are initialized in the order of
    // their declaration.
    TTempDir Dir;
    const std::string File = Dir / "registry.reg";
};

TEST_F(Settings, WithoutAKeyEveryReadFallsBackAndNothingIsCreated) {
    EXPECT_EQ(ReadFindExtensions(), ".pas,.inc,.int");
    // A marker: when the read answers false it must leave the caller's text alone, which an empty
    // string here could not show.
    std::string Paths = "unchanged";
    EXPECT_FALSE(LoadProjectSearchPath(Paths));
    EXPECT_EQ(Paths, "unchanged");
    const TSavedSize Size = LoadDialogSize("TFrmUnitFinder");
    EXPECT_FALSE(Size.Width);
    EXPECT_FALSE(Size.Height);
    EXPECT_FALSE(FileExists(File));
}

TEST_F(Settings, FindExtensionsEmptyIsLikeAbsent) {
    Store([](TRegistry& Reg) { Reg.WriteString("FindExtensions", ""); });
    EXPECT_EQ(ReadFindExtensions(), ".pas,.inc,.int");
    WriteFindExtensions(".pas,.dfm");
    EXPECT_EQ(ReadFindExtensions(), ".pas,.dfm");
    // Only the empty string counts as absent. A lone dot is a value like others and comes back as
    // written.
    WriteFindExtensions(".");
    EXPECT_EQ(ReadFindExtensions(), ".");
}

TEST_F(Settings, ClosingADialogCreatesTheKeyWithItsSize) {
    SaveDialogSize("TFrmUnitAdder", 500, 300);
    // Reads the key by its literal path and value names instead of through the store. If writer
    // and reader changed a name together, a round trip would still pass while sizes already saved
    // were lost.
    TRegistry Reg(KEY_READ);
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Orbisk\\Vintrel", false));
    EXPECT_EQ(Reg.ReadInteger("TFrmUnitAdder-Width"), 500);
    EXPECT_EQ(Reg.ReadInteger("TFrmUnitAdder-Height"), 300);

    // Each dialog class keeps its own pair.
    const TSavedSize Finder = LoadDialogSize("TFrmUnitFinder");
    EXPECT_FALSE(Finder.Width || Finder.Height);
    const TSavedSize Adder = LoadDialogSize("TFrmUnitAdder");
    EXPECT_EQ(Adder.Width, 500);
    EXPECT_EQ(Adder.Height, 300);
}

TEST_F(Settings, AWidthWithoutAHeightRestoresOnlyTheWidth) {
    // Each value is looked up on its own: the missing height leaves its callback uncalled, and the
    // 720 still arrives.
    Store([](TRegistry& Reg) { Reg.WriteInteger(WidthValueName("TFrmProjectFinder"), 720); });
    const TSavedSize Size = LoadDialogSize("TFrmProjectFinder");
    EXPECT_EQ(Size.Width, 720);
    EXPECT_FALSE(Size.Height);
}

TEST_F(Settings, ProjectDirectoriesRoundTripAsCommaText) {
    TStringList Dirs;
    // The space makes CommaText quote this path, while the second one stays bare. Without the
    // quotes, reading back would split it at the space and give three entries instead of two.
    Dirs.Add("/home/u/Program Files/Src/");
    Dirs.Add("/src/");
    SaveProjectSearchPath(Dirs.CommaText());
    std::string Text;
    ASSERT_TRUE(LoadProjectSearchPath(Text));
    EXPECT_EQ(Text, "\"/home/u/Program Files/Src/\",/src/");
    TStringList Back;
    Back.SetCommaText(Text);
    EXPECT_EQ(Back.Count(), 2);
    EXPECT_EQ(Back[0], "/home/u/Program Files/Src/");

    // A key without the value reads as no directories.
    Store([](TRegistry& Reg) { Reg.DeleteValue("ProjectSearchPath"); });
    // Unlike a missing key, which answers false and leaves the text alone, a key without the value
    // answers true and clears it.
    Text = "unchanged";
    EXPECT_TRUE(LoadProjectSearchPath(Text));
    EXPECT_EQ(Text, "");
}

// A store that cannot be written: its folder cannot be made, or the user made the
// file read-only, with the key already there or not.
TEST_F(Settings, OnlyTheProjectPathReportsAFailedWrite) {
    // A plain file where a folder is needed, so the folder of blocker/registry.reg cannot be made.
    WriteTextFile(Dir / "blocker", "");
    const std::string WithKey = Dir / "with-key.reg", WithoutKey = Dir / "without-key.reg";
    UseStore(WithKey);
    Store([](TRegistry& Reg) { Reg.WriteInteger("TFrmUnitFinder-Width", 640); });
    // A file that parses but holds only another key: the settings key would have to be created in
    // it.
    WriteTextFile(WithoutKey, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\n");
    // Comes after both files are filled, since the writes above need them writable.
    for (const std::string& File : {WithKey, WithoutKey}) ASSERT_EQ(FileSetAttr(File, faReadOnly), 0);

    for (const std::string& File : {Dir / "blocker/registry.reg", WithKey, WithoutKey}) {
        SCOPED_TRACE(File);
        UseStore(File);
        const std::string Before = ReadTextFile(File);
        // Write access is refused whether or not the call may create the key.
        EXPECT_FALSE(TRegistry(KEY_READ | KEY_WRITE).OpenKey(SettingsKey, true));
        EXPECT_FALSE(TRegistry(KEY_ALL_ACCESS).OpenKey(SettingsKey, false));
        EXPECT_NO_THROW(WriteFindExtensions(".pas"));
        EXPECT_NO_THROW(SaveDialogSize("TFrmUnitFinder", 1, 2));
        EXPECT_THROW(SaveProjectSearchPath("/src/"), ERegistryException);
        EXPECT_EQ(ReadTextFile(File), Before);
    }
    UseStore(WithKey);
    EXPECT_EQ(LoadDialogSize("TFrmUnitFinder").Width, 640);  // reading still works
}

// Catches registry errors only; another exception passes through and fails the test. The empty
// answer for no error contains none of the expected refusals, so a write that wrongly succeeds is
// noticed.
std::string ErrorOf(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const ERegistryException& E) {
        return E.Message();
    }
    return "";
}

// A file that cannot be read or parsed holds the key with every value, which no read
// may take: each serves its default, a dialog's size is not kept, and a write a
// user asked for says why; the file stays as it was.
TEST_F(Settings, OnAFileThatCannotBeReadTheDefaultsServeAndNothingIsWritten) {
    // Each value differs from what a read gives without it, so one that slipped through would
    // show; dword 00000280 is a width of 640.
    const std::string Stored =
        "[HKEY_CURRENT_USER\\Software\\Orbisk\\Vintrel]\n\"FindExtensions\"=\".pp\"\n"
        "\"ProjectSearchPath\"=\"/src/\"\n\"TFrmUnitFinder-Width\"=dword:00000280\n";
    const struct {
        const char* Name;
        std::string Text;          // empty: a directory stands where the file should be
        const char* WriteRefusal;  // what a write that a user asked for raises
    } Cases[] = {
        {"no REGEDIT4 line", Stored, "registry.reg(1): the first line must be REGEDIT4"},
        {"cut off", "REGEDIT4\n\n" + Stored + "\"TFrmUnitFinder-Height\"=dword:", "registry.reg(7): "},
        {"a directory", "", "Failed to set data for 'ProjectSearchPath'"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Own;
        const std::string File = Own / "registry.reg";
        if (C.Text.empty())
            Own.Dir("registry.reg");
        else
            WriteTextFile(File, C.Text);
        UseStore(File);
        const std::string Before = C.Text;

        EXPECT_EQ(ReadFindExtensions(), ".pas,.inc,.int");
        std::string Paths = "unchanged";
        EXPECT_FALSE(LoadProjectSearchPath(Paths));
        EXPECT_EQ(Paths, "unchanged");
        const TSavedSize Size = LoadDialogSize("TFrmUnitFinder");
        EXPECT_FALSE(Size.Width || Size.Height);

        EXPECT_NO_THROW(SaveDialogSize("TFrmUnitFinder", 1, 2));
        EXPECT_NE(ErrorOf([] { SaveProjectSearchPath("/other/"); }).find(C.WriteRefusal), std::string::npos);
        // A directory has no text to compare, so that case checks only the refusal of the project
        // path.
        if (!C.Text.empty()) {
            EXPECT_NE(ErrorOf([] { WriteFindExtensions(".pas"); }).find(C.WriteRefusal), std::string::npos);
            EXPECT_EQ(ReadTextFile(File), Before);
        }
    }
}

TEST_F(Settings, AValueOfTheWrongTypeFailsTheRead) {
    Store([](TRegistry& Reg) {
        Reg.WriteInteger("FindExtensions", 1);
        Reg.WriteString("ProjectSearchPath", "/src/");
        Reg.WriteString("TFrmUnitFinder-Height", "400");
    });
    EXPECT_THROW(ReadFindExtensions(), ERegistryException);
    TSavedSize Size;
    Store([](TRegistry& Reg) { Reg.WriteInteger("TFrmUnitFinder-Width", 640); });
    // Calls the store directly with a Size that outlives the call; the helper's local one would be
    // lost with the exception, and the width already applied with it.
    EXPECT_THROW(
        ::LoadDialogSize(
            "TFrmUnitFinder", [&](int Width) { Size.Width = Width; }, [&](int Height) { Size.Height = Height; }),
        ERegistryException);
    EXPECT_EQ(Size.Width, 640) << "the width applied before the height was read";
    Store([](TRegistry& Reg) { Reg.WriteInteger("ProjectSearchPath", 2); });
    std::string Text;
    EXPECT_THROW(LoadProjectSearchPath(Text), ERegistryException);
}

}  // namespace
