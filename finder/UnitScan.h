#pragma once
// The scan of the folders a search dialog reads, without the dialog: each
// folder read once for all the extensions, on reader threads ahead of the
// scan, and what it holds added in the order a single thread finds it.
// Standard library and the platform's runtime only, so that the command line
// runs it without the toolkit.
#include "platform/rtl/Classes.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

class TUnitScan {
public:
    virtual ~TUnitScan() = default;

    // How many threads read folders ahead of a scan: -1 follows the machine,
    // 0 has the scan thread read each folder itself. Read when a scan starts.
    static inline std::atomic<int> Readers{-1};
    static int ReaderCount();

    // Adds every file of Dirs (and, with SubDirs, of the folders below them)
    // whose extension is one of Extensions (lower case, sorted); false when a
    // stop request ended it.
    bool SearchDirs(std::vector<std::string> Dirs, bool SubDirs, const TStringList& Extensions);

protected:
    // Where each file found goes, in the order found.
    virtual void AddEntry(std::string_view FileName, std::string_view Dir) = 0;
    // Whether the scan is asked to stop; asked between files and folders.
    virtual bool Terminated() const = 0;
};
