/*
 * Turns the unit finder's scan into a list of declarations. Once the units are known, the scan
 * thread brings one shared index up to date from them, makes a row of text for each declaration
 * and swaps those rows in for the catalogue of units. The row's text is also the key that leads
 * from the chosen row back to its declaration. UnitsDeclaring runs the same scan through a hidden
 * dialog, waits for its thread and then asks the index directly.
 */
#include "finder/DeclarationFinder.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <mutex>

namespace {

// One index for the process, brought up to date at the end of every scan, so that only the
// units changed since the last one are read again.
std::shared_ptr<TDeclarationIndex> SharedIndex() {
    static const auto Index = std::make_shared<TDeclarationIndex>();
    return Index;
}

bool IsIdentifierChar(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_';
}

}  // namespace

TFrmDeclarationFinder::TFrmDeclarationFinder(TComponent* Owner) : TFrmUnitFinder(Owner) {
    SetCaption("Find Declaration  (Running..)");
}

void TFrmDeclarationFinder::SetIdentifier(const std::string& Identifier) {
    // Typed, not selected: the scan's end lists what the typed part of the text matches.
    SetEditText(Identifier);
    edUnitName->SetSelStart(int(Identifier.size()));
}

std::string TFrmDeclarationFinder::GetCaption() { return "Find Declaration"; }

void TFrmDeclarationFinder::GetExtensions(TStringList& List) { List.SetCommaText(".pas,.pp"); }

bool TFrmDeclarationFinder::KeepExtension() { return false; }

std::string TFrmDeclarationFinder::RowText(const TDeclarationHit& Hit, size_t Rank, size_t Of) {
    std::string Place;
    if (Of > 1) {
        // Numbered in the compiler's order, as wide as the last number, so that the rows sort so.
        Place = std::to_string(Rank);
        // Rank 2 of 12 becomes "02. ", because as plain text "10" would sort before "2".
        Place = std::string(std::to_string(Of).size() - Place.size(), '0') + Place + ". ";
    }
    return Hit.Name + " \u2014 " + Place + Hit.Unit + " (" + DeclarationKindName(Hit.Kind) +
           (Hit.Conditional ? ", conditional" : "") + ", " + Hit.File + ")";
}

void TFrmDeclarationFinder::AddExtraEntries() {
    std::vector<TIndexedUnit> Units;
    {
        // The units are copied out under the lock and indexed after it is released, so that
        // reading files does not hold up others who need the catalogue.
        TCriticalSectionLock Lock(FCatalogueLock);
        for (int Entry = 0; Entry < FCatalogue->Count(); ++Entry)
            Units.push_back({std::string(FCatalogue->UnitName(Entry)), FCatalogue->UnitPath(Entry)});
    }
    TStringList Dirs;
    GetSearchDirs(Dirs);
    const std::shared_ptr<TDeclarationIndex> Built = SharedIndex();
    TDeclarationIndex& Index = *Built;
    TDeclarationIndex::TOptions Options;
    Options.IncludePath.assign(Dirs.begin(), Dirs.end());
    Options.Stopped = [this] { return FScanThread && FScanThread->Terminated(); };
    {
        // The index is shared between dialogs, so one refresh runs at a time. A refresh that was
        // stopped leaves the catalogue of units in place.
        static std::mutex Refreshing;
        std::lock_guard Lock(Refreshing);
        if (!Index.Refresh(std::move(Units), Options)) return;
    }
    auto Rows = std::make_shared<TUnitCatalogue>();
    std::map<std::string, TDeclarationHit> Hits;
    // The hits of one name come together, in the compiler's order.
    std::vector<TDeclarationHit> Name;
    // A row shows how many hits its name has, so a name's hits are gathered first and become rows
    // when the next name arrives. The call after the loop handles the last name.
    const auto AddName = [&] {
        for (size_t I = 0; I < Name.size(); ++I) {
            std::string Row = RowText(Name[I], I + 1, Name.size());
            Rows->Add(Row, "", true);
            Hits.emplace(std::move(Row), std::move(Name[I]));
        }
        Name.clear();
    };
    Index.ForEach([&](const TDeclarationHit& Hit) {
        if (!Name.empty() && !SameText(Name.front().Name, Hit.Name)) AddName();
        Name.push_back(Hit);
    });
    AddName();
    // Rows, index and catalogue are replaced under one lock, so that code holding it sees the
    // three agree.
    TCriticalSectionLock Lock(FCatalogueLock);
    FRows = std::move(Hits);
    FIndex = std::move(Built);
    FCatalogue = std::move(Rows);
}

std::optional<TDeclarationHit> TFrmDeclarationFinder::ChosenDeclaration() const {
    if (FChosenPaths.Count() == 0) return std::nullopt;
    const auto Found = FRows.find(FChosenPaths[0]);
    if (Found == FRows.end()) return std::nullopt;
    return Found->second;
}

namespace {

// Never shown: it keeps no window size.
class THiddenDeclarationFinder : public TFrmDeclarationFinder {
public:
    using TFrmDeclarationFinder::TFrmDeclarationFinder;
    void BeforeDestruction() override { StopScan(); }
    std::shared_ptr<const TDeclarationIndex> Index() {
        // The scan thread sets FIndex as its last step, so the index is read after that thread has
        // ended. It is null if the refresh was stopped.
        if (FScanThread) FScanThread->WaitFor();
        TCriticalSectionLock Lock(FCatalogueLock);
        return FIndex;
    }
};

}  // namespace

std::vector<std::string> TFrmDeclarationFinder::UnitsDeclaring(const std::string& Identifier) {
    TFormPtr<THiddenDeclarationFinder> Finder = TForm::Create<THiddenDeclarationFinder>(nullptr);
    const std::shared_ptr<const TDeclarationIndex> Index = Finder->Index();
    std::vector<std::string> Units;
    if (!Index) return Units;
    for (const TDeclarationHit& Hit : Index->Find(Identifier))
        if (std::none_of(Units.begin(), Units.end(), [&](const std::string& U) { return SameText(U, Hit.Unit); }))
            Units.push_back(Hit.Unit);
    return Units;
}

// Looks both ways from Pos, so in "x := Foo;" the positions 5 to 8 all give "Foo", 8 being the
// semicolon just after it, while 4 gives "". A run that starts with a digit is a number and gives
// "".
std::string IdentifierAt(const std::string& Text, int Pos) {
    if (Pos < 0 || size_t(Pos) > Text.size()) return "";
    size_t Start = size_t(Pos), End = size_t(Pos);
    while (Start > 0 && IsIdentifierChar(Text[Start - 1])) --Start;
    while (End < Text.size() && IsIdentifierChar(Text[End])) ++End;
    if (Start == End || (Text[Start] >= '0' && Text[Start] <= '9')) return "";
    return Text.substr(Start, End - Start);
}
