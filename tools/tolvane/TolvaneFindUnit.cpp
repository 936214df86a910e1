#include "tools/tolvane/TolvaneFindUnit.h"

#include "compiler/FpcOnPath.h"
#include "finder/UnitCatalogue.h"
#include "finder/UnitScan.h"
#include "host/model/EnvironmentStore.h"
#include "host/ui/CompileSearch.h"
#include "host/ui/DefaultPaths.h"
#include "platform/rtl/RegistryStore.h"
#include "settings/SettingsStore.h"

#include <exception>
#include <map>
#include <optional>

namespace {

// The dialog's scan over a catalogue of its own, run on the calling thread: the search folders,
// none of a project's, and no extra entries.
class TCatalogueScan : public TUnitScan {
public:
    explicit TCatalogueScan(TUnitCatalogue& Catalogue) : FCatalogue(Catalogue) {}

protected:
    void AddEntry(std::string_view FileName, std::string_view Dir) override { FCatalogue.Add(FileName, Dir, true); }
    bool Terminated() const override { return false; }

private:
    TUnitCatalogue& FCatalogue;
};

// The paths as the dialog reads them from the IDE's environment options: what a flag gives, else
// the default of an option nobody set, else the stored value.
class TSearchPaths {
public:
    explicit TSearchPaths(const TArgs& Args) {
        // Finding the defaults reads the settings and asks the compiler, for nothing when the flags
        // give both paths.
        if (!Args.Has("--library-path") || !Args.Has("--browsing-path"))
            for (const auto& [Name, Value] : MissingEnvironmentDefaults(TUnitScan::IDERoot())) FGiven[Name] = Value;
        if (Args.Has("--library-path")) FGiven["LibraryPath"] = Args.Value("--library-path");
        if (Args.Has("--browsing-path")) FGiven["BrowsingPath"] = Args.Value("--browsing-path");
    }
    std::string Value(const std::string& Name) const {
        if (auto Given = FGiven.find(Name); Given != FGiven.end()) return Given->second;
        return StoredEnvironmentOption(Name).value_or("");
    }

private:
    std::map<std::string, std::string> FGiven;
};

}  // namespace

std::optional<std::string> GivenExtensions(const TArgs& Args) {
    if (Args.Has("--extensions")) return Args.Value("--extensions");
    return MissingFindExtensions();  // as the IDE's first start stores them
}

bool FindsUnitsAlone(const TArgs& Args) { return !Args.Positional().empty() && !Args.Has("--project"); }

int RunFindUnitAlone(TReport& Report, const TArgs& Args) {
    // As the IDE does, the command runs on the defaults and says so once; the file is left as it is.
    if (const std::string Why = TRegistryStore().WhyUnreadable(); !Why.empty())
        Report.Note("", "the settings file cannot be read, the defaults are used: " + Why);
    const TSearchPaths Paths(Args);
    if (Args.Has("--compiler"))
        return ReportCompilerUnits(Report, Args, [&Paths](const TFpcTarget& Target) {
            return NoProjectCompileSearch(Target, Paths.Value("LibraryPath"), TUnitScan::IDERoot());
        });
    if (Args.Has("--explain")) Report.Note("", "--explain applies with --compiler only");

    TUnitCatalogue Catalogue;
    try {
        TStringList Extensions;
        const std::optional<std::string> Given = GivenExtensions(Args);
        Extensions.SetCommaText(Given ? *Given : ReadFindExtensions());
        TUnitScan::PrepareExtensions(Extensions);
        TCatalogueScan Scan(Catalogue);
        Scan.SearchDirs(TUnitScan::FindUnitDirs("", Paths.Value("LibraryPath"), Paths.Value("BrowsingPath"), "", true,
                                                TUnitScan::IDERoot()),
                        false, Extensions);
        Catalogue.Settle();
    } catch (const std::exception& E) {
        // What the dialog's scan thread shows in its message box.
        Report.Problem("", Statement(E.what()), ExitBadInput);
    }

    const bool All = Args.Has("--all");
    TMatches Matches;
    for (const std::string& Name : Args.Positional()) {
        Catalogue.Filter(Name, Matches);
        const int Row = ChosenRow(Matches, Name);
        if (Row < 0) {
            Report.NameProblem(Name, "not found", ExitRefused);
            continue;
        }
        const int Entry = int(Matches.Entry(Row));
        TResultLine Line;
        Line.Name = Name;
        Line.Paths = {Catalogue.UnitPath(Entry)};
        // The dialog looks the row's name up again for every file of it.
        if (const int First = Catalogue.IndexOf(Catalogue.UnitName(Entry)); All && First >= 0)
            Line.Paths = Catalogue.UnitPaths(First);
        Line.EveryPath = All;
        Report.Result(std::move(Line));
    }
    return Report.ExitCode();
}

int ReportCompilerUnits(TReport& Report, const TArgs& Args,
                        const std::function<TCompileSearch(const TFpcTarget&)>& CompileSearch) {
    for (const char* Flag : {"--all", "--extensions", "--browsing-path"})
        if (Args.Has(Flag)) Report.Note("", std::string(Flag) + " does not apply with --compiler");
    std::optional<TFpcTarget> Target = InstalledFpcTarget();
    if (!Target) {
        Report.Problem("", "the Free Pascal compiler (fpc) was not found on the PATH", ExitBadInput);
        return Report.ExitCode();
    }
    TCompileSearch Search = CompileSearch(*Target);
    for (const std::string& Note : Search.Config.Notes)
        if (Note.find("passed over") != std::string::npos) Report.Note("", Note);
    const bool Explain = Args.Has("--explain");
    for (const std::string& Name : Args.Positional()) {
        TUnitFile Found = FindUnitFile(Search.Places, Name);
        TResultLine Line;
        Line.Name = Name;
        Line.Explain = Explain;
        Line.Tried = Found.Tried;
        if (!Found.File.empty()) {
            Line.Paths = {Found.File};
            Report.Result(std::move(Line));
            continue;
        }
        if (Explain) Report.Result(std::move(Line));
        Report.NameProblem(Name, "the compiler finds no such unit", ExitRefused);
    }
    return Report.ExitCode();
}
