// Strings, exceptions, file names and paths, and file attributes.
#include "platform/rtl/SysUtils.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Only the letters a to z and A to Z change. The two bytes of an accented letter in UTF-8 pass
// through untouched, so the length never changes.
TEST(Strings, CaseFoldingIsAsciiOnly) {
    EXPECT_EQ(UpperCase("abz_AZ\xC3\xA9"), "ABZ_AZ\xC3\xA9");
    EXPECT_EQ(LowerCase("ABZ_az\xC3\x89"), "abz_az\xC3\x89");
}

TEST(Strings, StartsAndEndsTextIgnoreAsciiCaseOnly) {
    // An empty SubText starts and ends every text, and one longer than the text does neither. The
    // accented pair differs only in case, but outside ASCII that counts as different.
    struct TCase {
        const char* SubText;
        const char* Text;
        bool Starts, Ends;
    } Cases[] = {
        {".PAS", "unit.pas", false, true}, {"Unit", "UNIT.pas", true, false},      {"", "x", true, true},
        {"abc", "ab", false, false},       {"\xC3\xA9", "\xC3\x89", false, false},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(StartsText(C.SubText, C.Text), C.Starts) << C.SubText << " / " << C.Text;
        EXPECT_EQ(EndsText(C.SubText, C.Text), C.Ends) << C.SubText << " / " << C.Text;
    }
}

// Letters compare as their capitals: "_" (5F) sorts after "Z" (5A) and also after "a", which
// counts as "A" (41). Folding to small letters would reverse both. Bytes compare as unsigned, or
// 80 would sort before 7F.
TEST(Strings, CompareTextIsOneCollation) {
    struct TCase {
        const char* A;
        const char* B;
        int Sign;
    } Cases[] = {
        {"unit", "UNIT", 0},         {"", "", 0},    {"a", "B", -1}, {"b", "A", 1},
        {"ab", "abc", -1},           {"Z", "_", -1}, {"_", "a", 1},  {"a_", "ab", 1},
        {"\xC3\xA9", "\xC3\x89", 1},  // bytes above 127 have no case and sort after ASCII
        {"\x7f", "\x80", -1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.A) + " / " + C.B);
        int R = CompareText(C.A, C.B);
        // Reduces the result to -1, 0 or 1, because only its sign is relied on.
        EXPECT_EQ((R > 0) - (R < 0), C.Sign);
        EXPECT_EQ(SameText(C.A, C.B), C.Sign == 0);
    }
}

TEST(Strings, TrimReplaceConvertFormat) {
    EXPECT_EQ(Trim(" \t a b\r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    // Control characters are trimmed like blanks, not just tabs and line ends.
    EXPECT_EQ(TrimRight("  a \x01"), "  a");
    EXPECT_EQ(Trim(" \t "), "");

    EXPECT_EQ(StringReplace("$(BDS)\\lib;$(bds)\\x", "$(BDS)", "/ide", rfReplaceAll | rfIgnoreCase),
              "/ide\\lib;/ide\\x");
    EXPECT_EQ(StringReplace("$(BDS);$(bds)", "$(BDS)", "/ide", rfReplaceAll), "/ide;$(bds)");
    // Without rfReplaceAll only the first match is replaced.
    EXPECT_EQ(StringReplace("a.b.c", ".", ",.", rfNone), "a,.b.c");
    // Inserted text is not searched again. Otherwise each new "a" would match and the replacement
    // would never end.
    EXPECT_EQ(StringReplace("aaa", "a", "aa", rfReplaceAll), "aaaaaa");

    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(StrToInt(" +17 "), 17);
    // The range is that of 32 bits: this is the lowest number accepted, while 2147483648, one
    // above the highest, raises below. Blanks around a number are allowed, but not between sign
    // and digits.
    EXPECT_EQ(StrToInt("-2147483648"), -2147483648LL);
    for (const char* Bad : {"", "12a", "2147483648", "0x10", "- 1"}) EXPECT_THROW(StrToInt(Bad), EConvertError) << Bad;
    EXPECT_EQ(StrToIntDef("x", 7), 7);

    EXPECT_EQ(Format("File %s is read only. Delete anyway?", {"/a/b.pas"}),
              "File /a/b.pas is read only. Delete anyway?");
    // Arguments are passed as strings even for %d, and %% gives one percent sign without using up
    // an argument.
    EXPECT_EQ(Format("%s (%d) 100%%", {"a", "3"}), "a (3) 100%");
    EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
}

TEST(Exceptions, MessagesAndClasses) {
    try {
        Abort();
    } catch (const Exception& E) {
        // The handler catches the base class by reference, so the object keeps its real class and
        // the cast can find it.
        EXPECT_NE(dynamic_cast<const EAbort*>(&E), nullptr);
        EXPECT_EQ(E.Message(), "Operation aborted");
    }
    EXPECT_NO_THROW(Assert(true, "uMain"));
    try {
        Assert(false, "uMain");
        FAIL() << "no exception";
    } catch (const EAssertionFailed& E) {
        EXPECT_STREQ(E.what(), "Assertion failure (uMain)");
    }
}

TEST(Paths, NamePartsAndExtensions) {
    // The extension starts at the last dot of the name: a dot in a folder's name does not count,
    // and for ".hidden" the whole name is the extension, so changing it leaves "/src/.dcu". Dir is
    // FilePath without its final slash, except at the root, where the slash is all there is.
    struct TCase {
        const char* Path;
        const char* Name;
        const char* FilePath;
        const char* Dir;
        const char* Ext;
        const char* AsDcu;
    } Cases[] = {
        {"/src/Unit1.pas", "Unit1.pas", "/src/", "/src", ".pas", "/src/Unit1.dcu"},
        {"/src/a.b/Unit1", "Unit1", "/src/a.b/", "/src/a.b", "", "/src/a.b/Unit1.dcu"},
        {"Unit1.tar.gz", "Unit1.tar.gz", "", "", ".gz", "Unit1.tar.dcu"},
        {"/Unit1.pas", "Unit1.pas", "/", "/", ".pas", "/Unit1.dcu"},
        {"/src/", "", "/src/", "/src", "", "/src/.dcu"},
        {"/src/.hidden", ".hidden", "/src/", "/src", ".hidden", "/src/.dcu"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Path);
        EXPECT_EQ(ExtractFileName(C.Path), C.Name);
        EXPECT_EQ(ExtractFilePath(C.Path), C.FilePath);
        EXPECT_EQ(ExtractFileDir(C.Path), C.Dir);
        EXPECT_EQ(ExtractFileExt(C.Path), C.Ext);
        EXPECT_EQ(ChangeFileExt(C.Path, ".dcu"), C.AsDcu);
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a"), "/a");
}

TEST(Paths, ExpandFileNameResolvesAgainstTheCurrentDirectory) {
    TTempDir Dir;
    // The current directory belongs to the whole process, so it is put back at the end for the
    // tests that follow.
    const std::string Saved = GetCurrentDir();
    ASSERT_EQ(chdir(Dir.Root().c_str()), 0);
    // Asked for again instead of using Dir.Root(), since the system may report another spelling of
    // the path, for instance with symbolic links resolved.
    const std::string Cwd = GetCurrentDir();
    // In "./lib/../src//x/." the dots go, "lib" is cancelled by the ".." and the double slash
    // shrinks to one, leaving "src/x". A ".." at the root stays there, a final slash is kept if
    // one was given, and an empty name stays empty instead of becoming the current directory.
    struct TCase {
        std::string In;
        std::string Out;
    } Cases[] = {
        {"lib", Cwd + "/lib"},
        {"lib/", Cwd + "/lib/"},
        {"./lib/../src//x/.", Cwd + "/src/x"},
        {"..", ExtractFileDir(Cwd)},
        {"/a/b/../../../c", "/c"},
        {"/a/./b/", "/a/b/"},
        {"/a/b/..", "/a"},
        {"/ab/c/../", "/ab/"},
        {"/a/..", "/"},
        {"/", "/"},
        {"", ""},
    };
    for (const TCase& C : Cases) EXPECT_EQ(ExpandFileName(C.In), C.Out) << C.In;
    ASSERT_EQ(chdir(Saved.c_str()), 0);
}

TEST(Files, ReadOnlyAttributeGuardsDeletion) {
    TTempDir Dir;
    const std::string F = Dir / "Unit1.dfm";
    WriteTextFile(F, "x");
    EXPECT_TRUE(FileExists(F));
    EXPECT_FALSE(FileExists(Dir.Root()));
    EXPECT_TRUE(DirectoryExists(Dir.Root()));
    EXPECT_EQ(FileGetAttr(F), 0);
    EXPECT_EQ(FileGetAttr(Dir.Root()), faDirectory);
    EXPECT_EQ(FileGetAttr(Dir / "missing"), -1);
    // A missing file has the attributes -1, in which every bit is set, so testing the read-only
    // bit alone would wrongly give true.
    EXPECT_FALSE(FileIsReadOnly(Dir / "missing"));

    ASSERT_EQ(FileSetAttr(F, FileGetAttr(F) | faReadOnly), 0);
    EXPECT_TRUE(FileIsReadOnly(F));
    // On POSIX, deleting needs write permission on the folder and not on the file, so DeleteFile
    // has to check the attribute itself.
    EXPECT_FALSE(DeleteFile(F));
    EXPECT_TRUE(FileExists(F));

    // Changes one bit of the attributes just read, so the others stay as they are.
    ASSERT_EQ(FileSetAttr(F, FileGetAttr(F) & ~faReadOnly), 0);
    EXPECT_FALSE(FileIsReadOnly(F));
    EXPECT_TRUE(DeleteFile(F));
    EXPECT_FALSE(FileExists(F));
    EXPECT_FALSE(DeleteFile(F));
    EXPECT_NE(FileSetAttr(F, 0), 0);

    WriteTextFile(Dir / ".hidden", "");
    // The flag comes from the leading dot of the name, as nothing was set on the file.
    EXPECT_EQ(FileGetAttr(Dir / ".hidden"), faHidden);
}

}  // namespace
