#pragma once
// Whole files as bytes, in the IDE's own words. Reading takes regular files
// only, up to MaxFileSize, so that a FIFO or a device named by a project cannot
// hang or flood the IDE; writing replaces a file, keeping what it carries. Both
// go through platform/rtl/FileBytes, the system's one reader and writer of
// whole files.

#include "platform/rtl/SysUtils.h"  // MaxFileSize

#include <cstdint>
#include <string>

// What identifies a file's content on disk without reading it: a change of
// content, a replacement or a deletion shows in it.
struct TFileState {
    bool Exists = false;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    bool operator==(const TFileState&) const = default;
};

// The state of the file a name leads to (through symbolic links).
TFileState FileStateOf(const std::string& FileName);

// Raises Exception "Cannot open file "NAME". REASON" when the file is missing,
// is not a regular file, is larger than MaxFileSize or cannot be read. State,
// when given, receives the state of the file as it was read.
std::string ReadFileBytes(const std::string& FileName, TFileState* State = nullptr);
// False when the file cannot be read, for whatever reason.
bool TryReadFileBytes(const std::string& FileName, std::string& Content, TFileState* State = nullptr);

// Replaces the file's content as ReplaceFile does (atomically where nothing is
// lost by it, keeping its mode, owner, links, ACL and attributes) and writing
// through a symbolic link to its target; the state of the file as written.
// Raises Exception "Cannot save "NAME". REASON" on failure, leaving the file as
// it was; a target read-only by its mode or no regular file (a device, a FIFO)
// is refused.
TFileState WriteFileBytes(const std::string& FileName, const std::string& Content);
