#pragma once
// The runtime library's basics: exceptions, 8-bit strings with ASCII case
// folding, file names and paths, file attributes and file search.
#include "platform/rtl/Platform.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---- Exceptions -----------------------------------------------------------
// Every failure of the platform and of the expert is one of these; they are
// exported so that an expert module throws and the IDE catches the same type.

class PLATFORM_API Exception : public std::exception {
public:
    explicit Exception(std::string Msg);
    ~Exception() override;
    const std::string& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// Silent: the IDE shows no message for it.
class PLATFORM_API EAbort : public Exception {
public:
    EAbort();
    explicit EAbort(std::string Msg);
    ~EAbort() override;
};

class PLATFORM_API EAssertionFailed : public Exception {
public:
    using Exception::Exception;
    ~EAssertionFailed() override;
};

class PLATFORM_API EListError : public Exception {
public:
    using Exception::Exception;
    ~EListError() override;
};

class PLATFORM_API ERegistryException : public Exception {
public:
    using Exception::Exception;
    ~ERegistryException() override;
};

class PLATFORM_API EConvertError : public Exception {
public:
    using Exception::Exception;
    ~EConvertError() override;
};

// Throws EAbort ("Operation aborted").
[[noreturn]] PLATFORM_API void Abort();
// Throws EAssertionFailed with the message "Assertion failure (ModuleName)"
// when Condition is false.
PLATFORM_API void Assert(bool Condition, const char* ModuleName);

// ---- Strings --------------------------------------------------------------
// 8-bit text; only the ASCII letters have a case.

// 'a'..'z' to 'A'..'Z', every other byte as it is: the fold of every comparison below.
constexpr char UpCase(char C) { return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C; }
PLATFORM_API std::string UpperCase(const std::string& S);
PLATFORM_API std::string LowerCase(const std::string& S);
// The one case-insensitive collation: byte order after folding a-z to A-Z
// (no locale), so '_' (0x5F) sorts after every letter and before '{'.
PLATFORM_API int CompareText(const std::string& S1, const std::string& S2);
PLATFORM_API bool SameText(const std::string& S1, const std::string& S2);
// Whether Text begins or ends with SubText, letter case aside.
PLATFORM_API bool StartsText(std::string_view SubText, std::string_view Text);
PLATFORM_API bool EndsText(std::string_view SubText, std::string_view Text);

// Trim functions remove blanks and control characters (bytes <= ' ').
PLATFORM_API std::string Trim(const std::string& S);
PLATFORM_API std::string TrimLeft(const std::string& S);
PLATFORM_API std::string TrimRight(const std::string& S);

enum TReplaceFlags : unsigned { rfNone = 0, rfReplaceAll = 1, rfIgnoreCase = 2 };
constexpr TReplaceFlags operator|(TReplaceFlags A, TReplaceFlags B) { return TReplaceFlags(unsigned(A) | unsigned(B)); }
PLATFORM_API std::string StringReplace(const std::string& S, const std::string& OldPattern,
                                       const std::string& NewPattern, TReplaceFlags Flags);

PLATFORM_API std::string IntToStr(int64_t Value);
// Decimal, optional sign, surrounding blanks allowed; EConvertError
// "'TEXT' is not a valid integer value" otherwise.
PLATFORM_API int StrToInt(const std::string& S);
PLATFORM_API int StrToIntDef(const std::string& S, int Default);
// Replaces each "%s" or "%d" in turn by the next argument; "%%" is one '%'.
// Too few arguments raise EConvertError.
PLATFORM_API std::string Format(const std::string& Fmt, std::initializer_list<std::string> Args);

// ---- File names and paths -------------------------------------------------
// There is no drive; the delimiter is '/'.

constexpr char PathDelim = '/';

PLATFORM_API std::string ExtractFileName(const std::string& FileName);
PLATFORM_API std::string ExtractFilePath(const std::string& FileName);  // with trailing '/'
PLATFORM_API std::string ExtractFileDir(const std::string& FileName);   // without it ("/" stays)
// From the last '.' of the name part on, with the dot; "" when there is none.
PLATFORM_API std::string ExtractFileExt(const std::string& FileName);
PLATFORM_API std::string ChangeFileExt(const std::string& FileName, const std::string& Extension);
// Absolute against the current directory; "." and ".." resolved textually
// (no symbolic link is followed); a trailing '/' is kept.
PLATFORM_API std::string ExpandFileName(const std::string& FileName);
PLATFORM_API std::string IncludeTrailingPathDelimiter(const std::string& S);
PLATFORM_API std::string ExcludeTrailingPathDelimiter(const std::string& S);
PLATFORM_API std::string GetCurrentDir();
// The running executable's full name; "" when the system does not tell it.
PLATFORM_API std::string ExecutableFileName();

PLATFORM_API bool FileExists(const std::string& FileName);  // not a directory
PLATFORM_API bool DirectoryExists(const std::string& Directory);
// Whether the two names reach one file (its device and inode), through links and letter
// cases the file system ignores; names of files that do not exist: when they are equal.
PLATFORM_API bool SameFile(const std::string& A, const std::string& B);
// Fails (false) on a read-only file, as on the original file system.
PLATFORM_API bool DeleteFile(const std::string& FileName);

// The largest file read whole (a source, a project, the settings file): large
// enough for any the IDE edits, small enough to refuse a runaway file.
constexpr std::int64_t MaxFileSize = 64 * 1024 * 1024;

// ---- File attributes ------------------------------------------------------
// Read-only is the owner's write permission; hidden is a name beginning with
// '.' (but not "." or ".."); system is anything neither file nor directory.

constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faAnyFile = 0x3F;

PLATFORM_API int FileGetAttr(const std::string& FileName);  // -1 on failure
// Only faReadOnly can be changed; 0 on success, else the errno.
PLATFORM_API int FileSetAttr(const std::string& FileName, int Attr);
PLATFORM_API bool FileIsReadOnly(const std::string& FileName);

// ---- File search ----------------------------------------------------------
// Directories are read by TDirectoryReader (DirectoryReader.h). A pattern of
// '*' and '?' matches without regard to letter case ("*.*" and a trailing ".*"
// also match names without a dot).
PLATFORM_API bool MatchesMask(const std::string& Name, const std::string& Pattern);
