/*
 * Finds the source folders of the Lazarus and Free Pascal packages a project requires, and of the
 * packages those require in turn. DefaultLazarusPackagePlaces gathers where to look on this
 * machine; RequiredLazarusPackages builds a TPackageIndex over such places and has AddPackage
 * follow the names through it. The index, the set of names already handled and the result list are
 * shared by the whole recursion. Places and packages that are missing are passed over without an
 * error, so a caller may get fewer packages than it named.
 */
#include "host/model/LazarusPackages.h"

#include "host/model/FileIO.h"
#include "host/model/HostPaths.h"
#include "host/model/LazarusProjectFile.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DirectoryReader.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace {

// The expert's own setting, as Find Project keeps it: Lazarus users keep their packages among their projects.
std::vector<std::string> ProjectSearchFolders() {
    TStringList Folders;
    try {
        TRegistry Registry(KEY_READ);
        // A missing key or value, or a registry error, leaves the list empty, and then no extra
        // folders are searched.
        if (Registry.OpenKeyReadOnly("\\Software\\Orbisk\\Vintrel") && Registry.ValueExists("ProjectSearchPath"))
            Folders.SetCommaText(Registry.ReadString("ProjectSearchPath"));
    } catch (const ERegistryException&) {}
    std::vector<std::string> Result;
    // The trailing delimiter goes because Walk joins names with its own "/".
    for (int I = 0; I < Folders.Count(); ++I) Result.push_back(ExcludeTrailingPathDelimiter(Folders[I]));
    return Result;
}

// The element name and Value of each element named among Names within Parent (anywhere when empty).
std::vector<std::pair<std::string, std::string>> XmlValues(const std::string& FileName, const QString& Parent,
                                                           const QStringList& Names) {
    std::vector<std::pair<std::string, std::string>> Values;
    std::string Content;
    if (!TryReadFileBytes(FileName, Content)) return Values;
    QXmlStreamReader Reader(QByteArray::fromStdString(Content));
    // The names of the elements now open, outermost first.
    QStringList Path;
    // Malformed XML also ends the loop; the values read up to the error are kept.
    while (!Reader.atEnd()) {
        const QXmlStreamReader::TokenType Token = Reader.readNext();
        // A document type declaration stands before the root element, so such a file gives no
        // values.
        if (Token == QXmlStreamReader::DTD) break;
        if (Token == QXmlStreamReader::EndElement) Path.pop_back();
        if (Token != QXmlStreamReader::StartElement) continue;
        const QString Name = Reader.name().toString();
        // Path holds just the ancestors here, as the element itself is pushed below. Parent may be
        // any of them, not only the nearest. An element without a Value attribute gives an empty
        // string.
        if (Names.contains(Name) && (Parent.isEmpty() || Path.contains(Parent)))
            Values.emplace_back(Name.toStdString(), Reader.attributes().value("Value").toString().toStdString());
        Path.push_back(Name);
    }
    return Values;
}

// The user's own setting comes before the system-wide one, and the usual install folder is the
// last resort. Empty when none of them gives a directory.
std::string LazarusDirOf(const std::string& ConfigDir) {
    for (const std::string& Dir : {ConfigDir, std::string("/etc/lazarus")})
        for (const auto& [Name, Value] : XmlValues(Dir + "/environmentoptions.xml", "", {"LazarusDirectory"}))
            if (!Value.empty()) return ExcludeTrailingPathDelimiter(Value);
    return DirectoryExists("/usr/lib/lazarus/default") ? "/usr/lib/lazarus/default" : "";
}

// Every file of Dir and its subfolders whose name Accept takes, passed to Found; a folder met again is not.
template <typename TAccept, typename TFound>
void Walk(const std::string& Dir, TAccept Accept, TFound Found, std::set<std::pair<dev_t, ino_t>>& Seen) {
    TDirectoryReader Reader;
    // A folder is known by its device and inode, not its path, so a link back to a parent cannot
    // make the walk run forever.
    if (!Reader.Read(Dir) || !Seen.insert(Reader.Identity()).second) return;
    for (size_t I = 0; I < Reader.Count(); ++I) {
        const std::string Name(Reader.Name(I));
        // A directory that IsSubDir turns down is neither entered nor taken for a file.
        if (Reader.IsSubDir(I))
            Walk(Dir + "/" + Name, Accept, Found, Seen);
        else if (!Reader.IsDirectory(I) && Accept(Name))
            Found(Dir + "/" + Name);
    }
}

// Package names (upper case) to their .lpk, or to the folder of a Package.fpc; the first place wins.
class TPackageIndex {
public:
    // The order of the steps is the order of precedence, since Add keeps the first file for a
    // name: the user's links, the global links, Lazarus's own folders, then Free Pascal's units.
    explicit TPackageIndex(const TLazarusPackagePlaces& Places) : FSearchFolders(Places.SearchFolders) {
        const auto IsLpk = [](const std::string& Name) { return SameText(ExtractFileExt(Name), ".lpk"); };
        const auto AddLpk = [this](const std::string& FileName) {
            Add(ChangeFileExt(ExtractFileName(FileName), ""), FileName);
        };
        std::set<std::pair<dev_t, ino_t>> Seen;
        std::string Name;
        for (const auto& [Element, Value] :
             XmlValues(Places.ConfigDir + "/packagefiles.xml", "UserPkgLinks", {"Name", "Filename"})) {
            // The values come in document order, so a Filename belongs to the Name read before it.
            if (Element == "Name") {
                Name = Value;
                continue;
            }
            // Lazarus writes a link into its own directory relative to it.
            const std::string FileName = ResolveProjectPath(Places.LazarusDir, Value);
            if (!Name.empty() && !Value.empty() && FileExists(FileName)) Add(Name, FileName);
        }
        for (const std::string& Dir : Places.GlobalLinkDirs) {
            // Separate from Seen: the global links may lie under the packager folder walked below,
            // and a folder marked here would be skipped there.
            std::set<std::pair<dev_t, ino_t>> Once;
            Walk(
                Dir, [](const std::string& N) { return SameText(ExtractFileExt(N), ".lpl"); },
                [&](const std::string& Link) { AddLink(Link, Places.LazarusDir); }, Once);
        }
        // Without a Lazarus directory these paths would start at the root of the file system.
        if (!Places.LazarusDir.empty())
            for (const char* Folder : {"/lcl", "/components", "/packager"})
                Walk(Places.LazarusDir + Folder, IsLpk, AddLpk, Seen);
        for (const std::string& Dir : Places.FPCUnitDirs) {
            TDirectoryReader Reader;
            if (!Reader.Read(Dir)) continue;
            // Looks one level down: each package has its own folder directly within the target's.
            for (size_t I = 0; I < Reader.Count(); ++I)
                if (Reader.IsSubDir(I)) AddFpcPackage(Dir + "/" + std::string(Reader.Name(I)));
        }
    }

    // The .lpk, or the folder of Free Pascal's package; empty when none is known. Find Project's
    // folders, which may be large, are walked only for a name that Lazarus's own places do not know.
    std::string Find(const std::string& Name) {
        auto It = FFiles.find(UpperCase(Name));
        if (It == FFiles.end() && !FSearched) {
            // Set even if the name does not turn up, so the large folders are walked at most once
            // per index. All the packages met are kept for later names.
            FSearched = true;
            std::map<std::string, std::string> Found;
            std::set<std::pair<dev_t, ino_t>> Seen;
            for (const std::string& Folder : FSearchFolders)
                Walk(
                    Folder, [](const std::string& N) { return SameText(ExtractFileExt(N), ".lpk"); },
                    [&](const std::string& F) { Found.emplace(UpperCase(ChangeFileExt(ExtractFileName(F), "")), F); },
                    Seen);
            FFiles.merge(Found);  // a name the links know keeps their file
            It = FFiles.find(UpperCase(Name));
        }
        return It == FFiles.end() ? std::string() : It->second;
    }

private:
    // emplace leaves an existing entry alone, which is what makes the first place win. Upper-case
    // keys make names match in any letter case.
    void Add(const std::string& Name, const std::string& Where) { FFiles.emplace(UpperCase(Name), Where); }

    // NAME-VERSION.lpl: one line, the .lpk's path, $(LazarusDir) standing for the Lazarus directory.
    void AddLink(const std::string& Link, const std::string& LazarusDir) {
        std::string Content;
        if (!TryReadFileBytes(Link, Content)) return;
        // Without a line break, find gives npos and substr takes the whole text.
        std::string Target = Trim(Content.substr(0, Content.find('\n')));
        Target = StringReplace(Target, "$(LazarusDir)", LazarusDir, rfReplaceAll | rfIgnoreCase);
        std::string Name = ChangeFileExt(ExtractFileName(Link), "");
        // Cuts at the last dash, as a package name may have dashes itself: my-pkg-1.2.lpl gives
        // my-pkg.
        if (const size_t Dash = Name.rfind('-'); Dash != std::string::npos) Name.resize(Dash);
        // A link to a file that is gone adds nothing, so a later place can still supply the name.
        if (FileExists(Target)) Add(Name, Target);
    }

    void AddFpcPackage(const std::string& Dir) {
        std::string Content;
        // A folder without a Package.fpc is not entered in the index.
        if (!TryReadFileBytes(Dir + "/Package.fpc", Content)) return;
        for (size_t From = 0; From < Content.size();) {
            // For a last line without a line break, To becomes the size of the content, and From
            // then passes it and ends the loop.
            const size_t To = std::min(Content.find('\n', From), Content.size());
            const std::string Line = Trim(Content.substr(From, To - From));
            // The text after the five characters of "name=" is the package name: "name=fcl-base"
            // enters this folder under FCL-BASE.
            if (StartsText("name=", Line)) Add(Trim(Line.substr(5)), Dir);
            From = To + 1;
        }
    }

    std::map<std::string, std::string> FFiles;
    std::vector<std::string> FSearchFolders;
    bool FSearched = false;
};

// Keeps the order in which folders were first added, because searches take the first match.
void AddFolder(std::vector<std::string>& Folders, const std::string& Folder) {
    if (std::find(Folders.begin(), Folders.end(), Folder) == Folders.end()) Folders.push_back(Folder);
}

void AddPackage(const std::string& Name, TPackageIndex& Index, std::set<std::string>& Done,
                std::vector<TLazarusPackage>& Packages) {
    // Marked before its requirements are followed, so packages that require each other do not
    // recurse without end. Names differing just in letter case count as one.
    if (!Done.insert(UpperCase(Name)).second) return;
    const std::string Where = Index.Find(Name);
    // An unknown package is left out, and the rest carry on.
    if (Where.empty()) return;
    TLazarusPackage Package{Name, "", {}};
    // Not an .lpk, so this is the folder of a Free Pascal package: it is the one unit folder,
    // FileName stays empty and no requirements are followed.
    if (!SameText(ExtractFileExt(Where), ".lpk")) {
        Package.UnitFolders.push_back(Where);
        Packages.push_back(std::move(Package));
        return;
    }
    Package.FileName = Where;
    std::string Content;
    TLazarusProjectFile File;
    // If the .lpk cannot be read, File stays empty and the package is still listed with its own
    // folder.
    if (TryReadFileBytes(Where, Content)) File = ParseLazarusProjectFile(Content);
    const std::string Dir = ExtractFileDir(Where);
    AddFolder(Package.UnitFolders, Dir);
    // The compiler's folders first, so that a name in two of them is the one it takes; then the folders
    // of the units the package lists (all widget sets' of the LCL, say), which only the sources' search sees.
    for (const std::string& Folder : LazarusUnitFolders(File.OtherUnitFiles, Dir))
        AddFolder(Package.UnitFolders, Folder);
    for (const TLazarusUnit& Unit : File.Units) {
        if (Unit.UnitName.empty() || Unit.FileName.empty()) continue;
        const std::string FileName = ResolveProjectPath(Dir, Unit.FileName);
        // A virtual unit (as FCL's) names a file the package does not hold.
        if (FileExists(FileName)) AddFolder(Package.UnitFolders, ExtractFileDir(FileName));
    }
    // Goes in before its requirements: if A requires B and B requires C, the result is A, B, C.
    // Package is moved from here, but File is separate and still good for the loop below.
    Packages.push_back(std::move(Package));
    for (const std::string& Required : File.RequiredPackages) AddPackage(Required, Index, Done, Packages);
}

}  // namespace

TLazarusPackagePlaces DefaultLazarusPackagePlaces() {
    TLazarusPackagePlaces Places;
    Places.SearchFolders = ProjectSearchFolders();
    const char* Home = std::getenv("HOME");
    Places.ConfigDir = Home ? std::string(Home) + "/.lazarus" : "";
    // Needs ConfigDir, so it must come after it.
    Places.LazarusDir = LazarusDirOf(Places.ConfigDir);
    if (!Places.LazarusDir.empty()) Places.GlobalLinkDirs.push_back(Places.LazarusDir + "/packager/globallinks");
    Places.GlobalLinkDirs.push_back("/etc/lazarus/globallinks");
    for (const char* Root : {"/usr/lib", "/usr/local/lib"}) {
        // Several version folders can lead to the same units folder through links; its identity
        // lets its targets in once per root.
        std::set<std::pair<dev_t, ino_t>> Seen;
        // <root>[/<multiarch>]/fpc/<version>/units/<target>
        std::vector<std::string> FpcDirs{std::string(Root) + "/fpc"};
        TDirectoryReader Reader;
        // Each subfolder is tried as a possible multiarch folder; those without an fpc folder drop
        // out when the read below fails.
        if (Reader.Read(Root))
            for (size_t I = 0; I < Reader.Count(); ++I)
                if (Reader.IsSubDir(I))
                    FpcDirs.push_back(std::string(Root) + "/" + std::string(Reader.Name(I)) + "/fpc");
        for (const std::string& Fpc : FpcDirs) {
            TDirectoryReader Versions;
            if (!Versions.Read(Fpc)) continue;
            for (size_t I = 0; I < Versions.Count(); ++I) {
                TDirectoryReader Targets;
                const std::string Units = Fpc + "/" + std::string(Versions.Name(I)) + "/units";
                // The read must succeed before Identity is asked for, so the order of these tests
                // matters.
                if (!Versions.IsSubDir(I) || !Targets.Read(Units) || !Seen.insert(Targets.Identity()).second) continue;
                for (size_t J = 0; J < Targets.Count(); ++J)
                    if (Targets.IsSubDir(J)) Places.FPCUnitDirs.push_back(Units + "/" + std::string(Targets.Name(J)));
            }
        }
    }
    return Places;
}

std::vector<TLazarusPackage> RequiredLazarusPackages(const std::vector<std::string>& Names,
                                                     const TLazarusPackagePlaces& Places) {
    std::vector<TLazarusPackage> Packages;
    // Building the index reads many folders, so it is skipped when there is nothing to find.
    if (Names.empty()) return Packages;
    TPackageIndex Index(Places);
    // Shared by all the names, so a package that several of them require is listed once.
    std::set<std::string> Done;
    for (const std::string& Name : Names) AddPackage(Name, Index, Done, Packages);
    return Packages;
}
