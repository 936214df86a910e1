#pragma once
// A full disk for this process's own writes, by the limit on the size of a file it writes.
#include <sys/resource.h>

#include <csignal>

// While it lives, a write that would take a file past Bytes fails with EFBIG, as
// on a full disk, instead of ending the process with SIGXFSZ; when it goes, the
// limit and the signal's handler are what they were.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t Bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    // Whether the limit was lowered (not above the hard limit, for one).
    bool Holds() const { return FHolds; }

private:
    rlimit FOld{};
    sighandler_t FPreviousHandler = SIG_DFL;
    bool FHolds = false;
};
