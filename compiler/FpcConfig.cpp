/*
 * Works out the unit path, include path, defines, namespaces and output folder Free Pascal's
 * compiler would use, from its configuration files and command line. ReadFpcConfig runs one
 * TConfigReader: Run finds the main file, ReadFile and ReadLines call each other for nested files,
 * Option takes each setting, and Finish joins the lists and fills the result. The defines are one
 * set shared by the whole run, so what one file defines steers the #IFDEFs of those read after it.
 * Command-line folders are kept apart from the files' until Finish, which therefore has to come
 * last. Files passed over and folders not found become notes in the result, and reading goes on.
 */
#include "compiler/FpcConfig.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// The compiler stops at this depth of nested files (and of nested #IFDEFs); a file read
// whole is at most this large, which no configuration comes near.
constexpr int MaxLevel = 15;
// In bytes, 1,048,576; a file of exactly this size is still read.
constexpr std::streamoff MaxConfigSize = 1 << 20;

// Folds ASCII letters only, whatever the locale, and keeps the length, which ReplaceText relies on
// when it uses offsets found in the folded copy on the original.
std::string Upper(std::string S) {
    for (char& C : S)
        if (C >= 'a' && C <= 'z') C = char(C - 'a' + 'A');
    return S;
}

std::string Lower(std::string S) {
    for (char& C : S)
        if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
    return S;
}

bool IsDirectory(const std::string& Path) {
    struct stat Info;
    return stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

// True for whatever exists and is no folder, a FIFO or a device included; ReadFile makes the
// stricter test for a regular file before it opens one.
bool IsFile(const std::string& Path) {
    struct stat Info;
    return stat(Path.c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

// An empty path becomes "/", the root, so callers for whom empty means something else have to test
// for it first.
std::string WithSlash(std::string Path) {
    if (Path.empty() || Path.back() != '/') Path += '/';
    return Path;
}

// Replaces every occurrence of What, letter case aside.
void ReplaceText(std::string& S, const std::string& What, const std::string& With) {
    // The search runs on an upper-case copy while the edits go to S. Both get replacements of the
    // same length, so an offset found in one holds in the other.
    std::string Folded = Upper(S), Key = Upper(What);
    size_t At = 0;
    while ((At = Folded.find(Key, At)) != std::string::npos) {
        S.replace(At, What.size(), With);
        Folded.replace(At, What.size(), std::string(With.size(), '\0'));
        // Stepping past the inserted text keeps it from being searched again, so a replacement
        // that contains What cannot loop here.
        At += With.size();
    }
}

// The subfolders of Dir in the order the directory lists them, as the compiler's wildcard
// takes them.
std::vector<std::string> SubfoldersInListOrder(const std::string& Dir) {
    // Dir must end in '/', since names are appended to it directly. A folder that cannot be opened
    // gives an empty list, which AddPath reports as not found.
    std::vector<std::string> Names;
    DIR* Handle = opendir(Dir.c_str());
    if (!Handle) return Names;
    while (dirent* Entry = readdir(Handle)) {
        std::string Name = Entry->d_name;
        // IsDirectory follows symbolic links, so a link to a folder counts as a subfolder. The
        // names are not sorted, so the order depends on the file system.
        if (Name != "." && Name != ".." && IsDirectory(Dir + Name)) Names.push_back(Name);
    }
    closedir(Handle);
    return Names;
}

// One of the compiler's search path lists: options of a configuration file put their folders
// in front (a folder already there moves), the command line's go behind without repeats.
class TPathList {
public:
    std::vector<std::string> Items;

    bool Has(const std::string& Path) const { return std::find(Items.begin(), Items.end(), Path) != Items.end(); }
    // With a, b in the list, adding b with First gives b, a; without First the list stays a, b.
    void Add(const std::string& Path, bool First) {
        if (First) {
            Items.erase(std::remove(Items.begin(), Items.end(), Path), Items.end());
            Items.insert(Items.begin(), Path);
        } else if (!Has(Path))
            Items.push_back(Path);
    }
    // The command line's list in front, in its order, each taken out of the rest.
    void AddListFirst(const TPathList& List) {
        // Walks backwards because each Add goes to the very front: x, y put before a, y gives
        // first y, a and then x, y, a.
        for (auto It = List.Items.rbegin(); It != List.Items.rend(); ++It) Add(*It, true);
    }
};

// One run over one set of options. It keeps references to the options and the result, so both must
// outlive it, and its lists and defines build up as it reads, so an object serves for a single
// Run.
class TConfigReader {
public:
    TConfigReader(const TFpcOptions& Options, TFpcConfig& Result) : FOptions(Options), FResult(Result) {
        FCurrentDir = WithSlash(Options.CurrentDir);
        if (Options.CurrentDir.empty()) {
            char Buffer[4096];
            FCurrentDir = WithSlash(getcwd(Buffer, sizeof Buffer) ? Buffer : "/");
        }
        // With HOME unset this is empty: FindConfigFile then leaves out ~/.fpc.cfg, and "~/x"
        // expands to "/x".
        FHome = Env("HOME").value_or("");
        // The built-in defines go in before any option is read, so that a -u or an #UNDEF can take
        // one away.
        for (const std::string& Name : DefaultDefines(Options.Target)) FDefines.insert(Name);
    }

    void Run() {
        bool NoConfig = false;
        // The compiler's first pass over its command line: -n and the defines count for the file.
        for (const std::string& Arg : FOptions.Arguments) {
            if (Arg == "-n") NoConfig = true;
            // Names are stored in upper case, as ReadLines folds the words it looks up. Arguments
            // apply in order: -dX followed by -uX leaves X undefined.
            if (Arg.size() > 2 && Arg.compare(0, 2, "-d") == 0) FDefines.insert(Upper(Arg.substr(2)));
            if (Arg.size() > 2 && Arg.compare(0, 2, "-u") == 0) FDefines.erase(Upper(Arg.substr(2)));
        }
        if (!NoConfig) {
            std::string File = FindConfigFile();
            if (!File.empty()) {
                FResult.File = File;
                ReadFile(File);
            }
        }
        // The second pass, after the main file. An @file is read even under -n, and its lines
        // count as a configuration file's: its -d takes effect here, and its -Fu folders end up
        // behind those given directly on the command line.
        for (const std::string& Arg : FOptions.Arguments)
            if (Arg.size() > 1 && Arg[0] == '@')
                ReadFile(Arg.substr(1));
            else
                Option(Arg, true);
        Finish(NoConfig);
    }

private:
    const TFpcOptions& FOptions;
    TFpcConfig& FResult;
    std::string FCurrentDir, FHome;
    // Upper-case names; being a set, it drops repeats and hands the result its defines in sorted
    // order.
    std::set<std::string> FDefines;
    // FParaUnits and FParaIncludes hold the command line's folders until Finish; FConfigDirs holds
    // the #CFGDIR folders that LocateInclude searches.
    TPathList FUnits, FIncludes, FParaUnits, FParaIncludes, FConfigDirs;
    std::vector<std::string> FOpen;  // the files being read, outermost first

    std::optional<std::string> Env(const std::string& Name) const {
        // A given Environment function replaces the process's environment altogether: a name it
        // does not know is unset, with no second look through getenv.
        if (FOptions.Environment) return FOptions.Environment(Name);
        const char* Value = getenv(Name.c_str());
        return Value ? std::optional<std::string>(Value) : std::nullopt;
    }

    std::string Expand(const std::string& Name) const { return ExpandFpcName(Name, FCurrentDir, FHome); }

    void Note(const std::string& Text) { FResult.Notes.push_back(Text); }

    // The places the compiler looks: the working folder's fpc.cfg without saying so, then
    // ~/.fpc.cfg, $PPC_CONFIG_PATH (else the compiler's ../etc) and /etc.
    std::string FindConfigFile() {
        if (IsFile(FCurrentDir + "fpc.cfg")) return FCurrentDir + "fpc.cfg";
        std::string ConfigPath = Env("PPC_CONFIG_PATH").value_or("");
        // With the compiler in /usr/bin/, the fallback "/usr/bin/../etc/" expands to "/usr/etc/".
        // ExpandFpcName keeps the closing slash, so "fpc.cfg" can be appended directly.
        ConfigPath = ConfigPath.empty() ? Expand(FOptions.Target.CompilerDir + "../etc/") : WithSlash(ConfigPath);
        std::vector<std::string> Places;
        if (!FHome.empty()) Places.push_back(WithSlash(FHome) + ".fpc.cfg");
        Places.push_back(ConfigPath + "fpc.cfg");
        Places.push_back("/etc/fpc.cfg");
        for (const std::string& Place : Places) {
            // Recorded before the test, so Searched ends with the file that was found, or lists
            // every place here when none was.
            FResult.Searched.push_back(Place);
            if (IsFile(Place)) return Place;
        }
        return "";
    }

    std::string Macros(std::string S) const {
        const TFpcTarget& T = FOptions.Target;
        // The compiler's own names have no closing '$' and must go before the loop below, which
        // would otherwise read "$FPCCPU-$FPCOS" as an environment variable called "FPCCPU-".
        ReplaceText(S, "$FPCVERSION", T.Version);
        ReplaceText(S, "$FPCFULLVERSION", T.Version);
        ReplaceText(S, "$FPCCPU", T.Cpu);
        ReplaceText(S, "$FPCOS", T.Os);
        ReplaceText(S, "$FPCTARGET", T.Full());
        ReplaceText(S, "$FPCMEMORYMODEL", "flat");
        // $NAME$ is the environment's NAME; an unset one ends the replacing, as in the compiler.
        size_t At = S.find('$');
        while (At != std::string::npos) {
            size_t End = S.find('$', At + 1);
            // A single '$' with no partner stays in the text as it is.
            if (End == std::string::npos) break;
            std::string Name = S.substr(At + 1, End - At - 1);
            std::optional<std::string> Value = Env(Name);
            if (!Value) break;
            ReplaceText(S, "$" + Name + "$", *Value);
            At = S.find('$');
        }
        return S;
    }

    // A -Fu or -Fi value: folders separated by ';' or ':', '*' standing for every subfolder.
    void AddPath(TPathList& List, const std::string& Value, bool First) {
        // Macros are replaced before the split, so a variable that holds several folders yields
        // several parts.
        std::string S = Macros(Value);
        std::vector<std::string> Parts;
        std::string Part;
        for (char C : S + ";")
            if (C == ';' || C == ':') {
                // The separator added to the end of the value flushes the last part. An empty
                // value still gives one empty part, which below stands for the working folder.
                Parts.push_back(Part);
                Part.clear();
            } else
                Part += C;
        // In front, the last folder goes first so that the value keeps its order.
        if (First) std::reverse(Parts.begin(), Parts.end());
        for (std::string Path : Parts) {
            // For a part of blanks alone, find_first_not_of gives npos and the erase empties it;
            // the next line then erases from npos + 1, which is 0, and does no harm.
            Path.erase(0, Path.find_first_not_of(" \t"));
            Path.erase(Path.find_last_not_of(" \t") + 1);
            if (Path.size() >= 2 && Path.front() == '\'' && Path.back() == '\'') Path = Path.substr(1, Path.size() - 2);
            Path = Path.empty() ? FCurrentDir : WithSlash(Expand(Path));
            size_t Star = Path.find('*');
            if (Star == std::string::npos) {
                // Only folders that exist enter the list; a missing one leaves a note and the rest
                // of the value still counts.
                if (IsDirectory(Path))
                    List.Add(Path, First);
                else
                    Note("Path \"" + Path + "\" not found");
                continue;
            }
            std::string Prefix = Path.substr(0, Path.rfind('/', Star) + 1), Suffix = Path.substr(Star + 1);
            std::vector<std::string> Names = SubfoldersInListOrder(Prefix);
            if (Names.empty()) Note("Path \"" + Path + "\" not found");
            for (const std::string& Name : Names) {
                std::string Folder = WithSlash(Prefix + Name + Suffix);
                // With the Suffix "/" the folder is known to exist from the listing. Unlike a
                // plain folder, one already in the list keeps its place. With First each new one
                // goes before the last, so subfolders listed as a, b end up as b, a.
                if ((Suffix.empty() || Suffix == "/" || IsDirectory(Folder)) && !List.Has(Folder))
                    List.Add(Folder, First);
            }
        }
    }

    void Option(const std::string& Arg, bool FromCommandLine) {
        // Handles defines and the -Fu, -Fi, -FN and -FU options; other options, and anything
        // shorter than three characters, are dropped without a note.
        if (Arg.size() < 3 || Arg[0] != '-') return;
        std::string More = Arg.substr(3);
        // The command line's defines were counted in Run's first pass. Applying them again after
        // the files would undo an #UNDEF or #DEFINE made there.
        if (Arg[1] == 'd' || Arg[1] == 'u') {
            if (!FromCommandLine) {
                if (Arg[1] == 'd')
                    FDefines.insert(Upper(Arg.substr(2)));
                else
                    FDefines.erase(Upper(Arg.substr(2)));
            }
            return;
        }
        if (Arg[1] != 'F') return;
        switch (Arg[2]) {
            case 'u':
                // A file's folders go in front, so -Fu/a followed by -Fu/b searches /b first; the
                // command line's are appended to their own list and keep the order given.
                AddPath(FromCommandLine ? FParaUnits : FUnits, More, !FromCommandLine);
                break;
            case 'i':
                AddPath(FromCommandLine ? FParaIncludes : FIncludes, More, !FromCommandLine);
                break;
            case 'N': {
                // Each -FN goes in front of those read before it, its own names in their order.
                std::vector<std::string> Names;
                std::string Name;
                for (char C : More + ";")
                    if (C == ';') {
                        if (!Name.empty()) Names.push_back(Name);
                        Name.clear();
                    } else
                        Name += C;
                // -FNSystem;Data followed by -FNVcl gives Vcl, System, Data. The command line is
                // read after the main file, so its names come before that file's.
                FResult.Namespaces.insert(FResult.Namespaces.begin(), Names.begin(), Names.end());
                break;
            }
            case 'U':
                // The last -FU wins, so one on the command line overrides the main file's. The
                // folder is not required to exist.
                FResult.OutputDir = WithSlash(Expand(Macros(More)));
                break;
        }
    }

    // The file is looked for in the #CFGDIR folders, letter case as the compiler tries it, else
    // taken from the working folder.
    std::string LocateInclude(const std::string& Name) const {
        // An absolute name skips the #CFGDIR folders. The path returned may not exist; ReadFile
        // finds that out and notes it.
        if (Name.empty() || Name[0] != '/')
            for (const std::string& Dir : FConfigDirs.Items)
                for (const std::string& Try : {Name, Lower(Name), Upper(Name)})
                    if (IsFile(Dir + Try)) return Dir + Try;
        return Expand(Name);
    }

    void ReadFile(const std::string& Name) {
        std::string File = LocateInclude(Name);
        // FOpen counts the files open now, the main one included: with 15 open, a further one is
        // passed over.
        if (int(FOpen.size()) >= MaxLevel) {
            Note(File + ": passed over, files nested more than " + std::to_string(MaxLevel) + " deep");
            return;
        }
        // Only files still open count, so including the same file twice in a row is allowed. Paths
        // are compared as text; a loop that spells a path differently ends at the depth limit
        // above.
        if (std::find(FOpen.begin(), FOpen.end(), File) != FOpen.end()) {
            Note(File + ": passed over, it includes itself");
            return;
        }
        if (IsDirectory(File)) {
            Note(File + ": passed over, a folder");
            return;
        }
        // A FIFO or a device would hang the reader or flood it; the compiler's files are files.
        struct stat Info;
        if (stat(File.c_str(), &Info) == 0 && !S_ISREG(Info.st_mode)) {
            Note(File + ": passed over, not a regular file");
            return;
        }
        std::ifstream In(File, std::ios::binary);
        if (!In) {
            Note(File + ": passed over, cannot be read");
            return;
        }
        In.seekg(0, std::ios::end);
        // The size is checked before the buffer is made, so an oversized file costs no memory;
        // tellg gives -1 on failure, which the test below also catches.
        std::streamoff Size = In.tellg();
        In.seekg(0);
        if (Size < 0 || Size > MaxConfigSize) {
            Note(File + ": passed over, larger than " + std::to_string(MaxConfigSize) + " bytes");
            return;
        }
        std::string Text(size_t(Size), '\0');
        In.read(Text.data(), Size);
        // Recorded before its lines are read, so a file stands before those it includes.
        FResult.Read.push_back(File);
        FOpen.push_back(File);
        ReadLines(File, Text);
        FOpen.pop_back();
    }

    void ReadLines(const std::string& File, const std::string& Text) {
        // Skip[Level]: whether the lines at that depth of #IFDEFs are passed over.
        std::vector<bool> Skip{false};
        std::istringstream Lines(Text);
        std::string Line;
        int Number = 0;
        auto Where = [&] { return File + "(" + std::to_string(Number) + "): "; };
        while (std::getline(Lines, Line)) {
            ++Number;
            // Commas count as blanks at both ends, and '\r' is trimmed so that files with CRLF
            // line ends read the same.
            size_t First = Line.find_first_not_of(", \t\r"), Last = Line.find_last_not_of(", \t\r");
            if (First == std::string::npos || Line[First] == ';') continue;
            Line = Line.substr(First, Last - First + 1);
            if (Line[0] != '#') {
                // This note is made even inside a part that an #IFDEF skips, since Skip is tested
                // only for real options.
                if (Line[0] != '-' && Line[0] != '@')
                    Note(Where() + "passed over, not an option: " + Line);
                else if (!Skip.back()) {
                    if (Line[0] == '@')
                        ReadFile(Macros(Line.substr(1)));
                    else
                        Option(Line, false);
                }
                continue;
            }
            size_t End = 1;
            while (End < Line.size() && (isalnum((unsigned char)Line[End]) || Line[End] == '_' || Line[End] == '-'))
                ++End;
            // "#ifdef cpu64" gives the Directive IFDEF and the Rest " cpu64", from which Word
            // becomes CPU64. "# comment" gives an empty Directive, which matches nothing below.
            std::string Directive = Upper(Line.substr(1, End - 1)), Rest = Line.substr(End);
            std::string Word;
            {
                size_t From = Rest.find_first_not_of(", \t");
                size_t To = From;
                while (To != std::string::npos && To < Rest.size() &&
                       (isalnum((unsigned char)Rest[To]) || Rest[To] == '_' || Rest[To] == '-'))
                    ++To;
                if (From != std::string::npos) Word = Upper(Rest.substr(From, To - From));
            }
            // The value after a directive's name begins after the one character that ends the name.
            std::string Value = Rest.empty() ? "" : Rest.substr(1);
            // Conditionals are handled even in skipped text, so that each #ENDIF closes its own
            // #IFDEF.
            if (Directive == "IFDEF" || Directive == "IFNDEF") {
                // Skip starts with one entry for the file itself, so 15 nested levels fit; the
                // 16th gives up the rest of this file, while the file that included it reads on.
                if (Skip.size() > MaxLevel) {
                    Note(Where() + "passed over, #IFDEFs nested more than " + std::to_string(MaxLevel) + " deep");
                    return;
                }
                // Without a name the condition counts as undefined: #IFDEF then skips its lines
                // and #IFNDEF reads them.
                bool Defined = !Word.empty() && FDefines.count(Word);
                Skip.push_back(Skip.back() || (Directive == "IFDEF" ? !Defined : Defined));
            } else if (Directive == "ELSE") {
                // The first entry belongs to the file, not to an #IFDEF, so it is neither flipped
                // nor popped. An #ELSE flips its own block only if the enclosing one is read: with
                // Skip at false, true, true the last stays true.
                if (Skip.size() == 1)
                    Note(Where() + "passed over, #ELSE without #IFDEF");
                else
                    Skip.back() = Skip[Skip.size() - 2] || !Skip.back();
            } else if (Directive == "ENDIF") {
                if (Skip.size() == 1)
                    Note(Where() + "passed over, #ENDIF without #IFDEF");
                else
                    Skip.pop_back();
            } else if (Skip.back())
                continue;
            else if (Directive == "DEFINE") {
                // The change outlives this file: files read later, and the rest of the one that
                // included it, see it too.
                if (!Word.empty()) FDefines.insert(Word);
            } else if (Directive == "UNDEF") {
                if (!Word.empty()) FDefines.erase(Word);
            } else if (Directive == "INCLUDE")
                ReadFile(Macros(Value));
            else if (Directive == "CFGDIR")
                AddPath(FConfigDirs, Value, false);
            // #WRITE prints its text, #SECTION belongs to older compilers, and a line such as
            // "# comment" or "#-Mobjfpc" names no directive: all pass over.
        }
        // Skip is local to this call, so an open #IFDEF ends with its file and does not skip lines
        // of the including one.
        if (Skip.size() > 1) Note(File + ": an #IFDEF without #ENDIF");
    }

    void Finish(bool NoConfig) {
        const TFpcTarget& T = FOptions.Target;
        // The final search order is the main file's folder, the command line, the configuration
        // files, LINUXUNITS, the runtime units and the compiler's folder. The main folder is put
        // in front after this merge, or the command line's would precede it.
        FUnits.AddListFirst(FParaUnits);
        FIncludes.AddListFirst(FParaIncludes);
        if (!FOptions.MainDir.empty()) AddPath(FUnits, FOptions.MainDir, true);
        if (!NoConfig)
            if (std::optional<std::string> Units = Env("LINUXUNITS"); Units && !Units->empty())
                AddPath(FUnits, *Units, false);
        // Under -n the runtime units are left out along with LINUXUNITS; the compiler's own folder
        // below is still added.
        if (!NoConfig) {
            // The installation's runtime units, where the compiler looks for them.
            std::string FpcDir = Env("FPCDIR").value_or("");
            // For version 3.2.2 this is /usr/local/lib/fpc/3.2.2 if that folder exists, else
            // /usr/lib/fpc/3.2.2, which is not tested here; if the units are missing, AddPath
            // leaves a note.
            if (FpcDir.empty())
                FpcDir = IsDirectory("/usr/local/lib/fpc/" + T.Version) ? "/usr/local/lib/fpc/" + T.Version
                                                                        : "/usr/lib/fpc/" + T.Version;
            FpcDir = WithSlash(FpcDir);
            std::string Rtl =
                IsDirectory(FpcDir + "rtl") ? FpcDir + "rtl/" + T.Full() : FpcDir + "units/" + T.Full() + "/rtl";
            AddPath(FUnits, Rtl, false);
        }
        if (!T.CompilerDir.empty() && WithSlash(T.CompilerDir) != FCurrentDir) AddPath(FUnits, T.CompilerDir, false);
        FResult.UnitPath = FUnits.Items;
        FResult.IncludePath = FIncludes.Items;
        FResult.Defines.assign(FDefines.begin(), FDefines.end());
    }
};

}  // namespace

// Works on the text alone: nothing has to exist and symbolic links are not followed. "../x" on the
// base "/a/b" becomes "/a/b/../x" and then "/a/x".
std::string ExpandFpcName(const std::string& Name, const std::string& Base, const std::string& Home) {
    std::string Path = Name;
    if (Path == "~" || Path.rfind("~/", 0) == 0)
        Path = WithSlash(Home) + Path.substr(Path.size() > 1 ? 2 : 1);
    else if (Path.empty() || Path[0] != '/')
        Path = WithSlash(Base) + Path;
    // Remembered now because the split drops empty parts and with them the closing slash. Path
    // cannot be empty here, as each branch above leaves at least a '/'.
    bool Folder = Path.back() == '/';
    std::vector<std::string> Parts;
    std::string Part;
    for (char C : Path + "/")
        if (C == '/') {
            if (Part == "..") {
                // A ".." at the root has nothing to remove and is dropped: "/../x" gives "/x".
                if (!Parts.empty()) Parts.pop_back();
            } else if (!Part.empty() && Part != ".")
                Parts.push_back(Part);
            Part.clear();
        } else
            Part += C;
    std::string Result;
    for (const std::string& P : Parts) Result += "/" + P;
    if (Result.empty() || Folder) Result += "/";
    return Result;
}

TFpcTarget ParseFpcTarget(const std::string& TargetInfo, const std::string& CompilerBinary) {
    TFpcTarget Target;
    std::istringstream Words(TargetInfo);
    // The words are expected in the order processor, system, version, as in "x86_64 linux 3.2.2".
    Words >> Target.Cpu >> Target.Os >> Target.Version;
    std::string Binary = CompilerBinary;
    Binary.erase(Binary.find_last_not_of(" \t\r\n") + 1);
    if (!Binary.empty()) {
        char Resolved[PATH_MAX];
        // Links are followed so that CompilerDir is the folder of the real binary; if that fails,
        // the path is used as given. A bare name without '/' leaves CompilerDir empty, which
        // Finish tests for.
        if (realpath(Binary.c_str(), Resolved)) Binary = Resolved;
        Target.CompilerDir = Binary.substr(0, Binary.rfind('/') + 1);
    }
    return Target;
}

std::vector<std::string> DefaultDefines(const TFpcTarget& Target) {
    std::vector<std::string> Defines{"FPC"};
    std::string Version;
    std::istringstream Parts(Target.Version);
    for (std::string Part; std::getline(Parts, Part, '.');) {
        // Each part adds a longer name: "3.2.2" gives VER3, VER3_2 and VER3_2_2.
        Version += (Version.empty() ? "" : "_") + Part;
        Defines.push_back("VER" + Version);
    }
    std::string Cpu = Upper(Target.Cpu);
    Defines.push_back("CPU" + Cpu);
    struct TCpuNames {
        const char* Cpu;
        std::vector<std::string> Names;
    };
    static const TCpuNames CpuNames[] = {
        {"X86_64", {"CPUAMD64", "CPUX64", "CPU64", "CPUX86_64"}},
        {"I386", {"CPU86", "CPU87", "CPU386", "CPU32", "CPUX86"}},
        {"AARCH64", {"CPU64", "CPUARM64"}},
        {"ARM", {"CPU32"}},
        {"POWERPC", {"CPU32"}},
        {"POWERPC64", {"CPUPOWERPC", "CPU64"}},
        {"MIPS", {"CPU32"}},
        {"MIPSEL", {"CPUMIPS", "CPU32"}},
        {"RISCV64", {"CPURISCV", "CPU64"}},
        {"SPARC64", {"CPUSPARC", "CPU64"}},
    };
    // The table's names come on top of CPU plus the processor's name. X86_64 thus gets CPUX86_64
    // twice, which the reader's set merges; a processor not in the table has the plain name only.
    for (const TCpuNames& Names : CpuNames)
        if (Cpu == Names.Cpu) Defines.insert(Defines.end(), Names.Names.begin(), Names.Names.end());
    std::string Os = Upper(Target.Os);
    Defines.push_back(Os);
    static const char* UnixLike[] = {"LINUX",   "FREEBSD", "NETBSD",  "OPENBSD", "DARWIN",
                                     "SOLARIS", "HAIKU",   "ANDROID", "AIX",     "DRAGONFLY"};
    if (std::find(std::begin(UnixLike), std::end(UnixLike), Os) != std::end(UnixLike)) Defines.push_back("UNIX");
    // These systems are in the list above as well, so they get both UNIX and BSD.
    if (Os == "DARWIN" || Os == "FREEBSD" || Os == "NETBSD" || Os == "OPENBSD" || Os == "DRAGONFLY")
        Defines.push_back("BSD");
    return Defines;
}

// The reader is a temporary that fills Result through its reference and is gone before Result is
// returned.
TFpcConfig ReadFpcConfig(const TFpcOptions& Options) {
    TFpcConfig Result;
    TConfigReader(Options, Result).Run();
    return Result;
}
