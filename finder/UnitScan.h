#pragma once
// The scan of the folders a search dialog reads, without the dialog: each
// folder read once for all the extensions, on reader threads ahead of the
// scan, and what it holds added in the order a single thread finds it.
// Standard library and the platform's runtime only, so that the command line
// runs it without the toolkit.
#include "finder/UnitCatalogue.h"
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

    // Extensions as a scan takes them: lower case, sorted, each once.
    static void PrepareExtensions(TStringList& Extensions);
    // The folders of Find Unit's search, in order: the project's own (with a ProjectFile), the
    // library path, with UseBrowsingPath the browsing path, and the project's unit folders; "$(BDS)"
    // stands for IDERoot. Each full and ending in the delimiter; empty parts are dropped.
    static std::vector<std::string> FindUnitDirs(const std::string& ProjectFile, const std::string& LibraryPath,
                                                 const std::string& BrowsingPath, const std::string& UnitDir,
                                                 bool UseBrowsingPath, const std::string& IDERoot);
    // The folder above the one holding the running program, for "$(BDS)".
    static std::string IDERoot();

protected:
    // Where each file found goes, in the order found.
    virtual void AddEntry(std::string_view FileName, std::string_view Dir) = 0;
    // Whether the scan is asked to stop; asked between files and folders.
    virtual bool Terminated() const = 0;
};

// The row Find Unit selects when Text is typed into its edit: the first match
// that begins with Text, else the first match; -1 when nothing matches.
int ChosenRow(const TMatches& Matches, const std::string& Text);
