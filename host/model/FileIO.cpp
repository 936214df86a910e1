/*
 * Reads and writes whole files and pairs the content with a TFileState, so that a caller can later
 * compare it with FileStateOf to notice a change on disk. Failures of the reader and the writer
 * become exceptions that name the file, except in TryReadFileBytes.
 */
#include "host/model/FileIO.h"

#include "platform/rtl/FileBytes.h"
#include "platform/rtl/SysUtils.h"

#include <cerrno>
#include <cstring>

namespace {

TFileState StateOf(const struct stat& St) {
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005.
    return {true, std::uint64_t(St.st_dev), std::uint64_t(St.st_ino), std::int64_t(St.st_size),
            std::int64_t(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec};
}

[[noreturn]] void CannotOpen(const std::string& FileName, const std::string& Reason) {
    throw Exception(Format("Cannot open file \"%s\". %s", {FileName, Reason}));
}

}  // namespace

TFileState FileStateOf(const std::string& FileName) {
    struct stat St;
    // Any failure of stat, not just a missing file, gives the state with Exists false.
    if (stat(FileName.c_str(), &St) != 0) return {};
    return StateOf(St);
}

std::string ReadFileBytes(const std::string& FileName, TFileState* State) {
    TFileReader F(FileName);
    if (F.Error()) CannotOpen(FileName, std::strerror(F.Error()));
    if (!F.IsRegular()) CannotOpen(FileName, "It is not a regular file");
    std::string Content;
    if (!F.ReadAll(Content, MaxFileSize)) {
        // EFBIG marks the size limit, which gets its own wording with the limit in MB (64).
        if (errno != EFBIG) CannotOpen(FileName, std::strerror(errno));
        CannotOpen(FileName, Format("It is larger than %s MB", {IntToStr(int(MaxFileSize >> 20))}));
    }
    // Taken from the reader, not from a new stat of the name: a file replaced meanwhile would
    // otherwise lend its state to the older content.
    if (State) *State = StateOf(F.Status());
    return Content;
}

bool TryReadFileBytes(const std::string& FileName, std::string& Content, TFileState* State) {
    try {
        // Content is assigned only after a complete read, so a failure leaves the caller's string
        // as it was.
        Content = ReadFileBytes(FileName, State);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

TFileState WriteFileBytes(const std::string& FileName, const std::string& Content) {
    struct stat Written;
    const std::string Failure = ReplaceFile(FileName, Content, 0666, &Written);
    if (!Failure.empty()) throw Exception(Format("Cannot save \"%s\". %s", {FileName, Failure}));
    return StateOf(Written);
}
