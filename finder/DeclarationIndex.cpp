/*
 * Keeps the declarations of a set of units in one sorted array, so that a name is found by binary
 * search, letter case aside. Reader threads turn each unit into a TReadUnit, and Append flattens
 * these into a TSnapshot, which is sorted and then published under FLock. A published snapshot is
 * not changed again: Build and Update each make a new one, while readers take a shared pointer
 * through Current and go on without the lock. Refresh compares the files' stamps with the recorded
 * ones and chooses between updating a few units and building everything anew.
 */
#include "finder/DeclarationIndex.h"

#include "scanning/PasTokenizer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <unordered_map>

namespace {

// 16 bytes a declaration; its name is interned, once for every unit that declares it.
struct TEntry {
    uint32_t Name;      // offset into the snapshot's names
    uint32_t File;      // index into the snapshot's files
    uint32_t LineKind;  // line << 8 | conditional << 7 | kind
    uint16_t Column;
    uint8_t Length;
    uint8_t Unused = 0;

    int32_t Line() const { return int32_t(LineKind >> 8); }
    TDeclarationKind Kind() const { return TDeclarationKind(LineKind & 0x7f); }
    bool Conditional() const { return LineKind & 0x80; }
};
static_assert(sizeof(TEntry) == 16);

// A file as it was read: what tells that it changed since.
struct TFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    // No regular file has this size, so the empty stamp equals no stamp of a file that was read.
    off_t Size = -1;
    int64_t Modified = 0;  // nanoseconds
    int64_t Changed = 0;
    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

TFileStamp StampOf(const struct stat& Info) {
    return {Info.st_dev, Info.st_ino, Info.st_size, int64_t(Info.st_mtim.tv_sec) * 1000000000 + Info.st_mtim.tv_nsec,
            int64_t(Info.st_ctim.tv_sec) * 1000000000 + Info.st_ctim.tv_nsec};
}

// The file's stamp now; the empty one when there is none.
TFileStamp StampNow(const std::string& Path) {
    struct stat Info;
    return ::stat(Path.c_str(), &Info) == 0 ? StampOf(Info) : TFileStamp();
}

// Reads Path as ReadSourceFile does, with the stamp of what was read.
bool ReadStamped(const std::string& Path, std::string& Text, TFileStamp& Stamp) {
    // Without blocking, so that a FIFO named like a unit neither hangs nor floods the index.
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) return false;
    struct stat Info;
    bool Done = ::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode);
    if (Done) {
        // The stamp is taken before the text is read, so a write that comes during the read makes
        // the stamp out of date and the next Refresh reads the file again.
        Stamp = StampOf(Info);
        // One byte more than the reader takes, so that a file too large is told as one.
        const size_t Size = std::min(size_t(Info.st_size), MaxDeclarationText + 1);
        Text.resize(Size);
        size_t Got = 0;
        while (Got < Size) {
            const ssize_t N = ::read(Fd, Text.data() + Got, Size - Got);
            if (N <= 0) break;
            Got += size_t(N);
        }
        // The file may have shrunk since fstat, so the text is cut to the bytes that arrived.
        Text.resize(Got);
    }
    ::close(Fd);
    return Done;
}

// One unit as read: its declarations and the stamps of the files read for it.
struct TReadUnit {
    TUnitDeclarations Declarations;
    std::map<std::string, TFileStamp> Stamps;
};

// Negative, zero or positive as A sorts before, with or after B, letter case aside.
int CompareFolded(std::string_view A, std::string_view B) {
    const size_t N = std::min(A.size(), B.size());
    for (size_t I = 0; I < N; ++I) {
        const unsigned char X = UpperAscii(A[I]), Y = UpperAscii(B[I]);
        if (X != Y) return X < Y ? -1 : 1;
    }
    // Where one name begins the other, the shorter sorts first: "Foo" before "FooBar".
    return A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0;
}

}  // namespace

// Files, FileUnit and Stamps run in parallel, one element for each file. An entry holds a file
// number, and FileUnit leads from there to its unit, whose number is its position in Units.
struct TDeclarationIndex::TSnapshot {
    std::vector<TIndexedUnit> Units;
    std::vector<std::string> Files;
    std::vector<uint32_t> FileUnit;                // the unit each file belongs to
    std::vector<TFileStamp> Stamps;                // each file as it was read
    std::vector<std::vector<uint32_t>> UnitFiles;  // the files each unit was last read from
    std::string Names;
    std::vector<TEntry> Entries;  // by name, then unconditional first, then by unit
    std::vector<std::string> Notes;

    std::string_view NameOf(const TEntry& E) const { return std::string_view(Names).substr(E.Name, E.Length); }

    bool Before(const TEntry& A, const TEntry& B) const {
        // Find searches by this same comparison, so it has to stay the first rule of the order.
        if (const int C = CompareFolded(NameOf(A), NameOf(B))) return C < 0;
        // The two differ here, so A comes first exactly when B is the conditional one.
        if (A.Conditional() != B.Conditional()) return B.Conditional();
        if (FileUnit[A.File] != FileUnit[B.File]) return FileUnit[A.File] < FileUnit[B.File];
        // Spellings that differ only in case are interned separately, so within one unit their
        // offsets settle the order.
        return A.Name < B.Name;
    }
};

namespace {

// Adds one unit's declarations to a snapshot being made: its files, its names (interned
// through Interned, whose keys are views of Read's names: Read outlives it) and its entries,
// unsorted, at the end.
void Append(TDeclarationIndex::TSnapshot& S, uint32_t Unit, const TReadUnit& ReadUnit,
            std::unordered_map<std::string_view, uint32_t>& Interned) {
    const TUnitDeclarations& Read = ReadUnit.Declarations;
    const uint32_t FirstFile = uint32_t(S.Files.size());
    if (S.UnitFiles.size() <= Unit) S.UnitFiles.resize(Unit + 1);
    // When Update replaces a unit, its list of files starts afresh, and Refresh then checks only
    // the files of the latest read.
    S.UnitFiles[Unit].clear();
    for (const std::string& File : Read.Files) {
        S.UnitFiles[Unit].push_back(uint32_t(S.Files.size()));
        S.Files.push_back(File);
        S.FileUnit.push_back(Unit);
        const auto Stamp = ReadUnit.Stamps.find(File);
        // A file without a stamp gets the empty one, which is also what StampNow gives for a
        // missing file. So a missing file counts as unchanged until it appears.
        S.Stamps.push_back(Stamp == ReadUnit.Stamps.end() ? TFileStamp() : Stamp->second);
    }
    // The note starts with the unit's path and a colon, by which Update finds the old note and
    // drops it.
    if (!Read.Note.empty()) S.Notes.push_back(Read.Files.front() + ": " + Read.Note);
    for (const TDeclaration& D : Read.Declarations) {
        if (D.Name.size() > UINT8_MAX || D.Line >= (1 << 24)) continue;  // no compiler takes such a name
        auto [Found, Fresh] = Interned.try_emplace(D.Name, uint32_t(S.Names.size()));
        if (Fresh) S.Names += D.Name;
        // D.File counts within this unit's files, so it is moved up by those already in the
        // snapshot: with 10 files there, the unit's file 1 becomes 11.
        S.Entries.push_back(TEntry{Found->second, FirstFile + uint32_t(D.File),
                                   uint32_t(D.Line) << 8 | uint32_t(D.Conditional) << 7 | uint32_t(D.Kind),
                                   uint16_t(std::min(D.Column, int32_t(UINT16_MAX))), uint8_t(D.Name.size())});
    }
}

TReadUnit ReadUnit(const TIndexedUnit& Unit, const TDeclarationIndex::TOptions& Options) {
    TReadUnit Result;
    TDeclarationSource Source;
    Source.IncludePath = Options.IncludePath;
    // Each file read through this function leaves its stamp in Result, included files too if they
    // are read this way, so that a change in any of them can be noticed.
    Source.ReadFile = [&Result](const std::string& Path, std::string& Text) {
        TFileStamp Stamp;
        if (!ReadStamped(Path, Text, Stamp)) return false;
        Result.Stamps[Path] = Stamp;
        return true;
    };
    std::string Text;
    if (!Source.ReadFile(Unit.Path, Text)) {
        // The path is listed even though reading failed, because Append names the note after the
        // first file and Refresh must have a file to check.
        Result.Declarations.Files.push_back(Unit.Path);
        Result.Declarations.Note = "cannot be read";
        return Result;
    }
    Result.Declarations = ReadDeclarations(Unit.Path, std::move(Text), Source);
    return Result;
}

}  // namespace

TDeclarationIndex::TDeclarationIndex() : FSnapshot(std::make_shared<TSnapshot>()) {}
TDeclarationIndex::~TDeclarationIndex() = default;

bool TDeclarationIndex::ReadSourceFile(const std::string& Path, std::string& Text) {
    TFileStamp Stamp;
    return ReadStamped(Path, Text, Stamp);
}

std::shared_ptr<const TDeclarationIndex::TSnapshot> TDeclarationIndex::Current() const {
    std::lock_guard Lock(FLock);
    return FSnapshot;
}

bool TDeclarationIndex::Build(std::vector<TIndexedUnit> Units, const TOptions& Options) {
    std::vector<TReadUnit> Read(Units.size());
    std::atomic<size_t> Next{0};
    std::atomic<bool> Stopped{false};
    const auto Work = [&] {
        // fetch_add gives each unit to one thread, so the threads write different elements of Read
        // and need no lock.
        for (size_t I; !Stopped && (I = Next.fetch_add(1)) < Units.size();) {
            // Several readers may call this at the same time, so the callback has to allow for
            // that.
            if (Options.Stopped && Options.Stopped())
                Stopped = true;
            else
                Read[I] = ReadUnit(Units[I], Options);
        }
    };
    unsigned Threads = Options.Threads ? Options.Threads : std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    // At least eight units for each thread: 40 units get at most 5 threads, and fewer than 16 are
    // read by the calling thread alone.
    Threads = unsigned(std::min<size_t>(Threads, std::max<size_t>(Units.size() / 8, 1)));
    std::vector<std::thread> Readers;
    for (unsigned T = 1; T < Threads; ++T) Readers.emplace_back(Work);
    Work();
    for (std::thread& Reader : Readers) Reader.join();
    // Nothing has been published yet, so a stopped build leaves the previous snapshot in use.
    if (Stopped) return false;

    auto S = std::make_shared<TSnapshot>();
    std::unordered_map<std::string_view, uint32_t> Interned;
    size_t Total = 0;
    for (const TReadUnit& R : Read) Total += R.Declarations.Declarations.size();
    S->Entries.reserve(Total);
    Interned.reserve(Total);
    for (size_t I = 0; I < Read.size(); ++I) {
        const std::string& Heading = Read[I].Declarations.UnitName;
        // If the unit's own heading differs from the given name only in letter case, the heading's
        // spelling is the one shown in hits.
        if (CompareFolded(Heading, Units[I].Name) == 0) Units[I].Name = Heading;
        Append(*S, uint32_t(I), Read[I], Interned);
    }
    // The keys are views into Read's names, so the map is emptied before Read is.
    Interned = {};
    Read = {};
    std::sort(S->Entries.begin(), S->Entries.end(), [&](const TEntry& A, const TEntry& B) { return S->Before(A, B); });
    S->Entries.shrink_to_fit();
    S->Units = std::move(Units);
    std::lock_guard Lock(FLock);
    FSnapshot = std::move(S);
    FOptions = Options;
    return true;
}

void TDeclarationIndex::Update(const std::string& Path) {
    std::shared_ptr<const TSnapshot> Old;
    TOptions Options;
    {
        std::lock_guard Lock(FLock);
        // Holding Old keeps that snapshot alive while the unit is read without the lock.
        Old = FSnapshot;
        Options = FOptions;
    }
    const auto Unit =
        std::find_if(Old->Units.begin(), Old->Units.end(), [&](const TIndexedUnit& U) { return U.Path == Path; });
    if (Unit == Old->Units.end()) return;
    const uint32_t UnitIndex = uint32_t(Unit - Old->Units.begin());
    const TReadUnit Read = ReadUnit(*Unit, Options);

    auto S = std::make_shared<TSnapshot>();
    S->Units = Old->Units;
    S->Files = Old->Files;
    S->FileUnit = Old->FileUnit;
    S->Stamps = Old->Stamps;
    S->UnitFiles = Old->UnitFiles;
    S->Names = Old->Names;
    for (const std::string& Note : Old->Notes)
        if (Note.compare(0, Path.size() + 1, Path + ":") != 0) S->Notes.push_back(Note);
    // The unit's old files stay, unreferenced, so that every other entry keeps its numbers.
    std::unordered_map<std::string_view, uint32_t> Interned;
    // Interned starts empty, so the unit's names are added to Names again even if they are there
    // already. Offsets held by the other entries stay valid.
    Append(*S, UnitIndex, Read, Interned);
    std::vector<TEntry> Fresh(S->Entries.begin(), S->Entries.end());
    const auto Less = [&](const TEntry& A, const TEntry& B) { return S->Before(A, B); };
    std::sort(Fresh.begin(), Fresh.end(), Less);
    // Leaving entries out keeps the rest in order, and their numbers mean the same in the new
    // snapshot, so one linear merge with the sorted fresh entries is enough.
    std::vector<TEntry> Kept;
    Kept.reserve(Old->Entries.size());
    for (const TEntry& E : Old->Entries)
        if (Old->FileUnit[E.File] != UnitIndex) Kept.push_back(E);
    S->Entries.clear();
    S->Entries.reserve(Kept.size() + Fresh.size());
    std::merge(Kept.begin(), Kept.end(), Fresh.begin(), Fresh.end(), std::back_inserter(S->Entries), Less);
    std::lock_guard Lock(FLock);
    // If another snapshot was published in the meantime, this one was made from outdated data and
    // is dropped.
    if (FSnapshot == Old) FSnapshot = std::move(S);
}

bool TDeclarationIndex::Refresh(std::vector<TIndexedUnit> Units, const TOptions& Options) {
    std::shared_ptr<const TSnapshot> Old;
    std::vector<std::string> IncludePath;
    {
        std::lock_guard Lock(FLock);
        Old = FSnapshot;
        IncludePath = FOptions.IncludePath;
    }
    bool Same = Old->Units.size() == Units.size() && IncludePath == Options.IncludePath;
    // Paths are compared position by position because entries reach their units by number; the
    // same units in another order lead to a build.
    for (size_t I = 0; Same && I < Units.size(); ++I) Same = Old->Units[I].Path == Units[I].Path;
    if (!Same) return Build(std::move(Units), Options);
    std::vector<std::string> Changed;
    for (size_t U = 0; U < Old->UnitFiles.size(); ++U) {
        if (U % 256 == 0 && Options.Stopped && Options.Stopped()) return false;
        // One changed file is enough to have the unit read again. A file included by several units
        // is checked for each of them.
        for (uint32_t File : Old->UnitFiles[U])
            if (StampNow(Old->Files[File]) != Old->Stamps[File]) {
                Changed.push_back(Old->Units[U].Path);
                break;
            }
    }
    // Each update sorts the unit's declarations into all of them; past some, a build is cheaper.
    if (Changed.size() > 64) return Build(std::move(Units), Options);
    // Each update starts from the snapshot that the one before it published, so their changes add
    // up.
    for (const std::string& Path : Changed) Update(Path);
    return true;
}

namespace {

TDeclarationHit HitOf(const TDeclarationIndex::TSnapshot& S, const TEntry& E) {
    return TDeclarationHit{
        std::string(S.NameOf(E)), S.Units[S.FileUnit[E.File]].Name, S.Files[E.File], E.Line(), E.Column, E.Kind(),
        E.Conditional()};
}

}  // namespace

void TDeclarationIndex::ForEach(const std::function<void(const TDeclarationHit&)>& Visit) const {
    // The snapshot is held for the whole walk, so Visit runs without the lock and sees one state
    // even if a new snapshot is published meanwhile.
    const std::shared_ptr<const TSnapshot> S = Current();
    for (const TEntry& E : S->Entries) Visit(HitOf(*S, E));
}

std::vector<TDeclarationHit> TDeclarationIndex::Find(std::string_view Identifier) const {
    const std::shared_ptr<const TSnapshot> S = Current();
    // Entries of one name lie together, so the search finds the first that does not sort before
    // Identifier, and the loop below runs until the name changes.
    const auto First = std::partition_point(S->Entries.begin(), S->Entries.end(), [&](const TEntry& E) {
        return CompareFolded(S->NameOf(E), Identifier) < 0;
    });
    std::vector<TDeclarationHit> Hits;
    for (auto E = First; E != S->Entries.end() && CompareFolded(S->NameOf(*E), Identifier) == 0; ++E)
        Hits.push_back(HitOf(*S, *E));
    return Hits;
}

size_t TDeclarationIndex::Count() const { return Current()->Entries.size(); }
size_t TDeclarationIndex::UnitCount() const { return Current()->Units.size(); }

size_t TDeclarationIndex::DeclarationBytes() const {
    const std::shared_ptr<const TSnapshot> S = Current();
    // Capacity is counted, not size, since it is what the memory holds; units, files and stamps
    // are left out.
    return S->Entries.capacity() * sizeof(TEntry) + S->Names.capacity();
}

std::vector<std::string> TDeclarationIndex::Notes() const { return Current()->Notes; }
