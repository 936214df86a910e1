// The per-user registry over its file: reads never create, writes create and fail loudly, odd files are kept.
#include "platform/rtl/Classes.h"
#include "platform/rtl/Registry.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

// The leading backslash makes the path start at the root whatever key is open. CurrentPath gives
// it back without that backslash.
const char* const Key = "\\Software\\Orbisk\\Vintrel";
constexpr uint32_t ReadWrite = KEY_READ | KEY_WRITE;

// Each test gets a new fixture, so it starts with an empty folder where neither the store file nor
// its parent folders exist. The tests share no state but the environment variable, through which
// registry objects find the store. Tests that need a file from the start make the folders and
// write it themselves.
class Registry : public ::testing::Test {
protected:
    // The last argument makes setenv overwrite, since the variable may still hold the path of the
    // test that ran before in this process.
    void SetUp() override { setenv("TOLVANE_IDE_REGISTRY", File.c_str(), 1); }
    TTempDir Dir;
    // Must stay below Dir: members are initialised in the order of declaration, and this
    // initialiser uses Dir.
    const std::string File = Dir / "config/tolvane-ide/registry.reg";
};

// Turns a raised registry error into its text, so that a test can compare the whole message. If
// nothing is raised, the marker text comes back and shows up in the failed comparison. Exceptions
// of other classes pass through and fail the test.
std::string ErrorOf(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const ERegistryException& E) {
        return E.Message();
    }
    return "no ERegistryException";
}

TEST_F(Registry, ReadingNeverCreatesAnything) {
    TRegistry Reader(KEY_READ);
    EXPECT_FALSE(Reader.OpenKey(Key, false));
    EXPECT_FALSE(Reader.OpenKey(Key, true));  // creating needs write access
    EXPECT_FALSE(Reader.OpenKeyReadOnly(Key));
    EXPECT_FALSE(Reader.KeyExists(Key));
    // No OpenKey has succeeded, so there is no current key: the question is answered with false
    // and the string read gives an empty text instead of raising.
    EXPECT_FALSE(Reader.ValueExists("FindExtensions"));
    EXPECT_EQ(Reader.ReadString("FindExtensions"), "");
    // The topmost folder of the store's path is checked, because a store that prepared its folder
    // for a mere read would leave it behind even without a file.
    EXPECT_FALSE(DirectoryExists(Dir / "config"));

    { TRegistry(ReadWrite).OpenKey("\\Software", true); }
    const std::string Before = ReadTextFile(File);
    // Write access alone must not create: the second argument decides. The file exists by now, so
    // its text can be compared before and after.
    EXPECT_FALSE(TRegistry(ReadWrite).OpenKey(Key, false));
    EXPECT_EQ(ReadTextFile(File), Before);
}

TEST_F(Registry, WritingCreatesTheKeyAndItsParents) {
    TRegistry Writer(ReadWrite);
    ASSERT_TRUE(Writer.OpenKey(Key, true));
    EXPECT_EQ(Writer.CurrentPath(), "Software\\Orbisk\\Vintrel");
    Writer.WriteString("FindExtensions", ".pas,.dpr");
    Writer.WriteInteger("TFrmUnitFinder-Width", 640);
    Writer.WriteInteger("Negative", -42);

    // Writer is still alive and has not closed its key, so this also holds that each write is
    // visible to other registry objects at once.
    TRegistry Reader(KEY_READ);
    EXPECT_TRUE(Reader.KeyExists("\\Software"));
    EXPECT_TRUE(Reader.KeyExists("\\SOFTWARE\\orbisk"));
    // Keys and values are found in any case, while CurrentPath above and the file below keep the
    // spelling they were created with.
    ASSERT_TRUE(Reader.OpenKey("\\software\\ORBISK\\vintrel", false));
    EXPECT_TRUE(Reader.ValueExists("findextensions"));
    EXPECT_EQ(Reader.ReadString("FindExtensions"), ".pas,.dpr");
    EXPECT_EQ(Reader.ReadInteger("TFrmUnitFinder-Width"), 640);
    EXPECT_EQ(Reader.ReadInteger("Negative"), -42);
    EXPECT_EQ(Reader.GetDataType("Negative"), rdInteger);
    TStringList Names;
    Reader.GetValueNames(Names);
    // The names come in the order in which they were written, not sorted.
    EXPECT_EQ(Names.CommaText(), "FindExtensions,TFrmUnitFinder-Width,Negative");

    // The leading backslash leaves the key open so far. The next call has none, so its path is
    // joined to this one: Software plus Orbisk\Vintrel.
    ASSERT_TRUE(Reader.OpenKey("\\Software", false));
    ASSERT_TRUE(Reader.OpenKey("Orbisk\\Vintrel", false));  // relative to the open key
    EXPECT_EQ(Reader.ReadInteger("TFrmUnitFinder-Width"), 640);

    // Each parent has a section of its own, even without values, and a blank line closes every
    // section. Integers are eight hex digits of the 32-bit pattern: 640 is 0x280, and -42 is 2^32
    // - 42, that is ffffffd6.
    EXPECT_EQ(ReadTextFile(File),
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\Software]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Orbisk]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Orbisk\\Vintrel]\n"
              "\"FindExtensions\"=\".pas,.dpr\"\n"
              "\"TFrmUnitFinder-Width\"=dword:00000280\n"
              "\"Negative\"=dword:ffffffd6\n\n");
}

TEST_F(Registry, WrongTypesAndMissingValuesRaise) {
    TRegistry Writer(ReadWrite);
    ASSERT_TRUE(Writer.OpenKey(Key, true));
    Writer.WriteString("Text", "640");
    Writer.WriteInteger("Number", 640);
    // The text holds digits, yet it is not converted: the stored type decides, not the content.
    EXPECT_EQ(ErrorOf([&] { Writer.ReadInteger("Text"); }), "Invalid data type for 'Text'");
    EXPECT_EQ(ErrorOf([&] { Writer.ReadString("Number"); }), "Invalid data type for 'Number'");
    // A missing integer raises, as no number could stand for "not there", while a missing string
    // reads as empty. Callers that must tell an empty string from a missing one need ValueExists.
    EXPECT_EQ(ErrorOf([&] { Writer.ReadInteger("Missing"); }), "Failed to get data for 'Missing'");
    EXPECT_EQ(Writer.ReadString("Missing"), "");

    Writer.WriteInteger("Text", 1);  // a write may change the type
    EXPECT_EQ(Writer.ReadInteger("Text"), 1);
    // The result says whether a value was removed, so the second deletion gives false and does not
    // raise.
    EXPECT_TRUE(Writer.DeleteValue("text"));
    EXPECT_FALSE(Writer.ValueExists("Text"));
    EXPECT_FALSE(Writer.DeleteValue("Text"));
}

TEST_F(Registry, WritesThatCannotBeDoneRaise) {
    TRegistry NoKey(ReadWrite);
    // Nothing failed on the system's side here, so the message ends after the name. The cases
    // further down add a reason behind a colon.
    EXPECT_EQ(ErrorOf([&] { NoKey.WriteString("ProjectSearchPath", "x"); }),
              "Failed to set data for 'ProjectSearchPath'");

    TRegistry Writer(ReadWrite);
    ASSERT_TRUE(Writer.OpenKey(Key, true));
    TRegistry Reader(KEY_READ);
    // The key must exist and be open, so that the write below fails for want of write access and
    // not for want of a key.
    ASSERT_TRUE(Reader.OpenKey(Key, false));
    EXPECT_EQ(ErrorOf([&] { Reader.WriteInteger("W", 1); }), "Failed to set data for 'W'");

    // A key name that would cut its line in the file is not created.
    EXPECT_FALSE(TRegistry(ReadWrite).OpenKey("\\Software\\a]\n\"x\"=\"y", true));
    // A tab would not end the line, but it is refused in key names as well. In values and their
    // names it is allowed, as NamesAndStringsReadBackUnchanged shows.
    EXPECT_FALSE(TRegistry(ReadWrite).OpenKey("\\Software\\tab\there", true));
    // After the refused names the file must still parse and hold the earlier key.
    EXPECT_TRUE(TRegistry(KEY_READ).OpenKey(Key, false));

    // A store whose folder cannot be made: a file stands where it should be.
    WriteTextFile(Dir / "blocker", "");
    setenv("TOLVANE_IDE_REGISTRY", (Dir / "blocker/registry.reg").c_str(), 1);
    TRegistry Blocked(ReadWrite);
    // A failed creation only returns false. The system's reason, here that a path component is an
    // ordinary file, is raised by the write that comes next.
    EXPECT_FALSE(Blocked.OpenKey(Key, true));
    EXPECT_EQ(ErrorOf([&] { Blocked.WriteString("X", "y"); }), "Failed to set data for 'X': Not a directory");

    // A store file that its user made read-only is left alone.
    setenv("TOLVANE_IDE_REGISTRY", File.c_str(), 1);
    const std::string Before = ReadTextFile(File);
    ASSERT_EQ(FileSetAttr(File, faReadOnly), 0);
    // POSIX lets a read-only file be replaced by a rename if its folder is writable, so the
    // refusal cannot be left to the system in that case. The message names the attribute and not a
    // system error.
    EXPECT_EQ(ErrorOf([&] { Writer.WriteString("X", "y"); }), "Failed to set data for 'X': the file is read-only");
    EXPECT_EQ(ReadTextFile(File), Before);
}

// The file size limit stands in for a full disk, as it does for the host's saves
// (the IDE's start meets a real one). A key that cannot be made leaves the reason
// to the write that follows, as the settings' writers do.
TEST_F(Registry, AWriteTheDiskRefusesSaysWhyAndKeepsTheFile) {
    {
        TRegistry Writer(ReadWrite);
        ASSERT_TRUE(Writer.OpenKey("\\Software\\Other", true));
        // Makes the store larger than the 4096 bytes allowed below. Since the file is written as a
        // whole, even a change of one character then fails.
        Writer.WriteString("Long", std::string(8192, 'x'));
    }
    const std::string Before = ReadTextFile(File);
    bool Created = false;
    // The results are collected under the limit and compared after the block.
    std::string WhyNotCreated, WithoutKey, InTheKey;
    {
        const TFileSizeLimit Limit(4096);
        // If the limit were not in force, the writes below would succeed and say nothing about a
        // full disk.
        ASSERT_TRUE(Limit.Holds());
        TRegistry Creator(ReadWrite);
        Created = Creator.OpenKey("\\Software\\Tolvane IDE\\Environment", true);
        // OpenKey does not raise for this, so the reason has to be fetched from the object that
        // failed.
        WhyNotCreated = Creator.LastErrorMsg();
        // No key is open on Creator, as in WritesThatCannotBeDoneRaise, but here the message
        // carries the reason why the creation failed before it.
        WithoutKey = ErrorOf([&] { Creator.WriteString("LibraryPath", "/lib"); });
        // The other path to the same error: the key exists and opens, and the write itself meets
        // the limit.
        InTheKey = ErrorOf([] {
            TRegistry Writer(ReadWrite);
            Writer.OpenKey("\\Software\\Other", false);
            Writer.WriteString("Short", "y");
        });
    }

    EXPECT_FALSE(Created);
    EXPECT_EQ(WhyNotCreated, "File too large");
    EXPECT_EQ(WithoutKey, "Failed to set data for 'LibraryPath': File too large");
    EXPECT_EQ(InTheKey, "Failed to set data for 'Short': File too large");
    EXPECT_EQ(ReadTextFile(File), Before);
    // Only the store and its lock file may remain. A partly written temporary file left in the
    // folder would appear in this list.
    std::vector<std::string> Left;
    for (const auto& Entry : std::filesystem::directory_iterator(ExtractFileDir(File)))
        Left.push_back(Entry.path().filename());
    // The order of a directory_iterator is unspecified, so the names are sorted before they are
    // compared.
    std::sort(Left.begin(), Left.end());
    EXPECT_EQ(Left, (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST_F(Registry, NamesAndStringsReadBackUnchanged) {
    // Each text is used as a value and also as part of a value's name, so quoting has to hold on
    // both sides of the equals sign. The text with a NUL gives its length, 3 + 1 + 6 = 10, because
    // a plain literal would end at the NUL. One entry is not valid UTF-8: bytes must come back as
    // they are.
    const std::string Texts[] = {
        "",
        "plain",
        "say \"hi\"",
        "C:\\Program Files\\Src\\",
        "\\",
        "\\\"",
        "a,b,\"c\"",
        "line\nbreak",
        "cr\r\nlf\n",
        "tab\there",
        "  blanks  ",
        "= [HKEY_CURRENT_USER\\x] ;",
        "\xC3\xA9\xFF\x80",
        "\\n is not a line break",
        std::string("nul\0inside", 10),
        std::string(300, 'x') + "\n" + std::string(300, '"'),
    };
    {
        TRegistry Writer(ReadWrite);
        ASSERT_TRUE(Writer.OpenKey(Key, true));
        int I = 0;
        for (const std::string& T : Texts) {
            // An empty name means the key's default value, so the empty text is stored under a
            // name of its own.
            Writer.WriteString(T.empty() ? "@empty" : T, T);
            // The index keeps the names apart, and the number differs for each: "plain" has index
            // 1, so "nplain1" holds 2.
            Writer.WriteInteger("n" + T + IntToStr(I), I + 1);
            ++I;
        }
    }
    TRegistry Reader(KEY_READ);
    ASSERT_TRUE(Reader.OpenKey(Key, false));
    // Counts as the writing loop did, because the index is part of the names.
    int I = 0;
    for (const std::string& T : Texts) {
        SCOPED_TRACE(T);
        EXPECT_EQ(Reader.ReadString(T.empty() ? "@empty" : T), T);
        EXPECT_EQ(Reader.ReadInteger("n" + T + IntToStr(I)), I + 1);
        ++I;
    }
    // Line breaks in strings are written in hex, so a carriage return never
    // reaches the file, where an editor could turn it into a line end.
    EXPECT_EQ(ReadTextFile(File).find('\r'), std::string::npos);
}

TEST_F(Registry, CorruptFileIsReportedAndKeptByteForByte) {
    struct TCase {
        const char* Name;
        const char* Text;
        const char* Line;
    } Cases[] = {
        {"no header", "[HKEY_CURRENT_USER\\Software]\n", "(1)"},
        {"quote not closed", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=\"open\n", "(4)"},
        {"bad dword", "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:12345678\n\"b\"=dword:xyz\n", "(4)"},
        {"value before any key", "REGEDIT4\n\"a\"=\"b\"\n", "(2)"},
        {"stray text", "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software]\r\njunk\r\n", "(3)"},
        {"key not closed", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\n", "(2)"},
        {"bad hex", "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"a\"=hex:4g\n", "(3)"},
        {"hex continued past the end", "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"a\"=hex:41,\\\n", "(3)"},
    };
    // The file is written here without the store's help, and mkdir makes one level at a time, so
    // the outer folder comes first.
    mkdir((Dir / "config").c_str(), 0755);
    mkdir((Dir / "config/tolvane-ide").c_str(), 0755);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteTextFile(File, C.Text);
        // Only this prefix is compared, which leaves the wording after the position free.
        const std::string Expected = File + C.Line;
        // The error must be raised, not returned as false: false would look like a key that does
        // not exist yet, and a caller might go on to create it.
        EXPECT_EQ(ErrorOf([] { TRegistry(KEY_READ).OpenKey("\\Software", false); }).substr(0, Expected.size()),
                  Expected);
        // With creation asked for, a store that took the unreadable file for an empty one would
        // overwrite the user's content.
        EXPECT_EQ(ErrorOf([] { TRegistry(ReadWrite).OpenKey("\\Software\\New", true); }).substr(0, Expected.size()),
                  Expected);
        EXPECT_EQ(ReadTextFile(File), C.Text);
    }
}

// A file that parses, but beyond the limit of every file read whole: refused
// before it is read, by reads and writes alike, and never rewritten.
TEST_F(Registry, AFileLargerThanTheLimitIsRefusedAndKept) {
    const std::string Head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbisk\\Vintrel]\n\"Big\"=\"";
    // The three bytes taken off are the closing quote and two line ends, so the whole text is
    // exactly MaxFileSize long.
    const std::string Text = Head + std::string(MaxFileSize - Head.size() - 3, 'x') + "\"\n\n";
    mkdir((Dir / "config").c_str(), 0755);
    mkdir((Dir / "config/tolvane-ide").c_str(), 0755);
    WriteTextFile(File, Text);
    EXPECT_TRUE(TRegistry(KEY_READ).OpenKey(Key, false)) << "a file of the limit's size is read";

    // One more line end is harmless to the parser, so the size is the only ground for refusing
    // this file.
    WriteTextFile(File, Text + "\n");
    const std::string Refusal = "Cannot read " + File + ": larger than 64 MB";
    EXPECT_EQ(ErrorOf([] { TRegistry(KEY_READ).OpenKey(Key, false); }), Refusal);
    struct stat Before, After;
    ASSERT_EQ(stat(File.c_str(), &Before), 0);
    EXPECT_EQ(ErrorOf([] { TRegistry(ReadWrite).OpenKey("\\Software\\New", true); }), Refusal);
    ASSERT_EQ(stat(File.c_str(), &After), 0);
    // A replaced file would have another inode even with equal content. Together with the size
    // this spares the comparison of 64 MB.
    EXPECT_EQ(After.st_ino, Before.st_ino);
    EXPECT_EQ(After.st_size, MaxFileSize + 1);

    // Nor is a file written that the next read would refuse.
    WriteTextFile(File, Head + "\"\n\n");
    TRegistry Writer(ReadWrite);
    ASSERT_TRUE(Writer.OpenKey(Key, false));
    // The value alone fills the limit, so with the header and the key around it the file must
    // exceed it. The check comes before the old file is touched.
    EXPECT_EQ(ErrorOf([&] { Writer.WriteString("Big", std::string(MaxFileSize, 'x')); }),
              "Failed to set data for 'Big': it would be larger than 64 MB");
    EXPECT_EQ(ReadTextFile(File), Head + "\"\n\n");
}

TEST_F(Registry, FileFromElsewhereIsReadAndItsOtherContentKept) {
    mkdir((Dir / "config").c_str(), 0755);
    mkdir((Dir / "config/tolvane-ide").c_str(), 0755);
    // Gathers what other writers may produce: a byte order mark, CR LF, a comment, another root
    // key, a default value, blanks around the equals sign, types with no reader here, and a hex
    // value continued on a second line.
    WriteTextFile(File,
                  "\xEF\xBB\xBFREGEDIT4\r\n"
                  "\r\n"
                  "; exported elsewhere\r\n"
                  "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
                  "\"Path\"=hex(2):25,00\r\n"
                  "\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Orbisk\\Vintrel]\r\n"
                  "@=\"default\"\r\n"
                  "\"FindExtensions\" = \".pas\"\r\n"
                  "\"Note\"=hex(1):6c,69,6e,65,0a,\\\r\n"
                  "  6e,65,78,74,00\r\n"
                  "\"Blob\"=hex:01,02\r\n"
                  "\"Width\"=dword:00000280\r\n");
    TRegistry Reg(ReadWrite);
    ASSERT_TRUE(Reg.OpenKey(Key, false));
    // The empty name reads the line that starts with @.
    EXPECT_EQ(Reg.ReadString(""), "default");
    EXPECT_EQ(Reg.ReadString("FindExtensions"), ".pas");
    // A hex(1) value is a string given as bytes. Its final 00 is the terminator and not part of
    // the text.
    EXPECT_EQ(Reg.ReadString("Note"), "line\nnext");
    EXPECT_EQ(Reg.ReadInteger("Width"), 640);
    // Plain hex data has no type of its own here: it cannot be read as a string, but its line
    // survives the rewrite below.
    EXPECT_EQ(Reg.GetDataType("Blob"), rdUnknown);
    EXPECT_EQ(ErrorOf([&] { Reg.ReadString("Blob"); }), "Invalid data type for 'Blob'");

    Reg.WriteString("FindExtensions", ".pas,.inc");
    // Changing one value rewrites the whole file in the store's own form. The byte order mark, the
    // comment and the carriage returns go, and the continued line is joined. Keys, values, their
    // order and data of unknown types stay.
    EXPECT_EQ(ReadTextFile(File),
              "REGEDIT4\n\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Other]\n"
              "\"Path\"=hex(2):25,00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Orbisk\\Vintrel]\n"
              "@=\"default\"\n"
              "\"FindExtensions\"=\".pas,.inc\"\n"
              "\"Note\"=hex(1):6c,69,6e,65,0a,6e,65,78,74,00\n"
              "\"Blob\"=hex:01,02\n"
              "\"Width\"=dword:00000280\n\n");
    EXPECT_FALSE(TRegistry(KEY_READ).KeyExists("\\Software\\Other"));  // another hive
}

TEST_F(Registry, NulInAHexValueIsPartOfTheLine) {
    mkdir((Dir / "config").c_str(), 0755);
    mkdir((Dir / "config/tolvane-ide").c_str(), 0755);
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL. The blank behind \0 is needed: an octal escape
    // takes up to three digits, so \002 would be a single character.
    const std::string Blob = "\"Blob\"=hex:01,\0 02\n"s;
    WriteTextFile(
        File, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbisk\\Vintrel]\n" + Blob + "\"Note\"=hex(1):41,\0 42,00\n"s);
    TRegistry Reg(ReadWrite);
    ASSERT_TRUE(Reg.OpenKey(Key, false));
    EXPECT_EQ(Reg.ReadString("Note"), "AB");  // the bytes after the NUL are read too
    // Writing another value forces a rewrite, which must carry the Blob line over with its NUL.
    Reg.WriteInteger("Width", 1);
    EXPECT_NE(ReadTextFile(File).find(Blob), std::string::npos);

    // What follows a NUL is checked as well: it no longer ends the line.
    for (const std::string& Bad : {"\"a\"=hex:41,\0,zz\n"s, "\"a\"=dword:1\0zz\n"s}) {
        const std::string Text = "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n" + Bad;
        WriteTextFile(File, Text);
        EXPECT_EQ(ErrorOf([] { TRegistry(KEY_READ).OpenKey("\\Software", false); }).substr(0, File.size() + 3),
                  File + "(3)");
        EXPECT_EQ(ReadTextFile(File), Text);
    }
}

// The parse is reused while the file stays as it is; any change on disk, even
// one of the same size within the same second, is seen by the next read.
TEST_F(Registry, ChangesOnDiskAreSeenAndEachVersionIsParsedOnce) {
    {
        TRegistry Writer(ReadWrite);
        ASSERT_TRUE(Writer.OpenKey(Key, true));
        Writer.WriteString("Text", "one");
    }
    // Makes a new TRegistry on each call, so a parse can be reused only if it outlives the object
    // that caused it.
    const auto ReadText = [] {
        TRegistry Reader(KEY_READ);
        return Reader.OpenKey(Key, false) ? Reader.ReadString("Text") : "no key";
    };
    // Reads five times and returns by how much the running count grew. A result of 1 means that
    // the first read parsed the file and the other four reused that.
    const auto ReadsParse = [&](const char* Expected) {
        const uint64_t Before = TRegistryStore::ParseCount();
        for (int I = 0; I < 5; ++I) EXPECT_EQ(ReadText(), Expected);
        return TRegistryStore::ParseCount() - Before;
    };
    EXPECT_EQ(ReadsParse("one"), 0u);  // what a write wrote is known without parsing

    const std::string Text = ReadTextFile(File);
    // Old and New have three characters each, so the size stays the same. Each change starts from
    // the first text, not from the change before it.
    const auto Replace = [&](const char* Old, const char* New) {
        std::string Changed = Text;
        Changed.replace(Changed.find(Old), 3, New);
        return Changed;
    };
    struct stat Old;
    ASSERT_EQ(stat(File.c_str(), &Old), 0);
    WriteTextFile(File, Replace("one", "two"));  // in place, same size, its time put back
    const timespec Times[2] = {Old.st_atim, Old.st_mtim};
    // Size and modification time now match the old version, so these two cannot reveal the change.
    // The file's change time still moves, as utimensat cannot set it back.
    ASSERT_EQ(utimensat(AT_FDCWD, File.c_str(), Times, 0), 0);
    EXPECT_EQ(ReadsParse("two"), 1u);

    WriteTextFile(File + ".new", Replace("one", "six"));  // replaced, as another writer does
    ASSERT_EQ(rename((File + ".new").c_str(), File.c_str()), 0);
    EXPECT_EQ(ReadsParse("six"), 1u);

    unlink(File.c_str());
    // A file that is gone reads as an empty store, without a parse and without an error.
    EXPECT_EQ(ReadsParse("no key"), 0u);
    WriteTextFile(File, Text);
    // The text equals the first version, yet it is a new file and must be parsed again.
    EXPECT_EQ(ReadsParse("one"), 1u);
}

TEST_F(Registry, StoreFileFollowsTheEnvironment) {
    EXPECT_EQ(TRegistryStore::DefaultFileName(), File);
    unsetenv("TOLVANE_IDE_REGISTRY");
    const char* OldXdg = getenv("XDG_CONFIG_HOME");
    // Copied because a later setenv may invalidate the pointer that getenv returned.
    const std::string Saved = OldXdg ? OldXdg : "";
    setenv("XDG_CONFIG_HOME", (Dir / "xdg").c_str(), 1);
    // Without the variable of its own, the store falls back to the XDG configuration folder.
    EXPECT_EQ(TRegistryStore::DefaultFileName(), Dir / "xdg/tolvane-ide/registry.reg");
    if (OldXdg)
        setenv("XDG_CONFIG_HOME", Saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
