/*
 * Lowers the soft file-size limit with SIGXFSZ already ignored, and undoes the two in the opposite
 * order.
 */
#include "tests/support/FileSizeLimit.h"

TFileSizeLimit::TFileSizeLimit(rlim_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    rlimit Small = FOld;
    Small.rlim_cur = Bytes;
    FPreviousHandler = signal(SIGXFSZ, SIG_IGN);
    FHolds = setrlimit(RLIMIT_FSIZE, &Small) == 0;
}

TFileSizeLimit::~TFileSizeLimit() {
    if (FHolds) setrlimit(RLIMIT_FSIZE, &FOld);
    signal(SIGXFSZ, FPreviousHandler);
}
