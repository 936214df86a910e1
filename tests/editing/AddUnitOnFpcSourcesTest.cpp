// Add Unit over the units of Free Pascal's packages (Debian's fpc-source): each add to a uses
// clause with conditional blocks, and each move out of such a unit's implementation clause,
// either changes nothing or leaves every list it touched, under every way through the blocks,
// the list it was with the unit added or taken out. Prints how many succeeded and were refused.
#include "editing/uAddUnitHelper.h"
#include "host/model/HostIDE.h"
#include "host/model/Module.h"
#include "host/model/SourceEditor.h"
#include "platform/vcl/Application.h"
#include "scanning/CodeReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

namespace {

#ifndef TOLVANE_FPC_SOURCES
#define TOLVANE_FPC_SOURCES "/usr/share/fpcsrc/3.2.2"
#endif

const char* const ProbeName = "TolvaneProbe";

std::string Upper(std::string S) {
    for (char& C : S) C = UpperAscii(C);
    return S;
}

// What a way through the conditional blocks reads: code tokens and directives.
struct TItem {
    enum TKind { Code, Open, Branch, Else, Close, Include } Kind;
    TPasTokenKind Token = tkNone;
    std::string Text;
};

// The items from From to the end of the section's uses clause under every way: up to a semicolon
// outside every block, or the first code after the blocks in which the clause ended, or the first
// code other than USES outside every block (no clause there).
std::vector<TItem> Collect(const std::string& Text, int32_t From) {
    std::vector<TItem> Items;
    TCodeReader Reader(Text);
    Reader.SeekTo(From);
    int Depth = 0;
    bool Started = false, Semicolon = false;
    for (Reader.ReadToken(); Reader.Kind() != tkEndOfText; Reader.ReadToken()) {
        if (Reader.IsFiller()) {
            switch (Reader.Directive()) {
                case TDirectiveKind::Open:
                    ++Depth;
                    Items.push_back({TItem::Open});
                    break;
                case TDirectiveKind::Branch:
                    Items.push_back({TItem::Branch});
                    break;
                case TDirectiveKind::Else:
                    Items.push_back({TItem::Else});
                    break;
                case TDirectiveKind::Close:
                    if (--Depth < 0) return Items;
                    Items.push_back({TItem::Close});
                    break;
                case TDirectiveKind::Include:
                    Items.push_back({TItem::Include});
                    break;
                default:
                    break;
            }
            continue;
        }
        const TPasTokenKind Kind = Reader.Kind();
        if (Depth == 0 && ((!Started && Kind != tkUses) || (Started && Semicolon))) return Items;
        Started = Started || Kind == tkUses;
        Items.push_back({TItem::Code, Kind, Upper(Reader.Token().GetTokenText())});
        if (Kind == tkSemicolon) {
            Semicolon = true;
            if (Depth == 0) return Items;
        }
    }
    return Items;
}

// The close of each opener (the end when it has none).
std::vector<size_t> ClosesOf(const std::vector<TItem>& Items) {
    std::vector<size_t> CloseOf(Items.size(), Items.size()), Stack;
    for (size_t I = 0; I < Items.size(); ++I) {
        if (Items[I].Kind == TItem::Open) Stack.push_back(I);
        if (Items[I].Kind == TItem::Close && !Stack.empty()) {
            CloseOf[Stack.back()] = I;
            Stack.pop_back();
        }
    }
    return CloseOf;
}

// Items without the blocks that read no code under any way, which only multiply the ways.
std::vector<TItem> WithoutEmptyBlocks(const std::vector<TItem>& Items) {
    const std::vector<size_t> CloseOf = ClosesOf(Items);
    std::vector<TItem> Result;
    for (size_t I = 0; I < Items.size(); ++I) {
        if (Items[I].Kind == TItem::Open && CloseOf[I] < Items.size() &&
            std::all_of(Items.begin() + I, Items.begin() + CloseOf[I],
                        [](const TItem& Item) { return Item.Kind != TItem::Code && Item.Kind != TItem::Include; })) {
            I = CloseOf[I];
            continue;
        }
        Result.push_back(Items[I]);
    }
    return Result;
}

// Every way through the blocks of Items, as the code tokens it reads; false past Limit ways.
bool Ways(const std::vector<TItem>& Items, std::vector<std::vector<const TItem*>>& Result, size_t Limit = 1 << 14) {
    const size_t N = Items.size();
    std::vector<size_t> CloseOf(N, N);  // for an opener and each of its branches
    std::vector<std::vector<size_t>> Starts(N);
    std::vector<bool> HasElse(N, false);
    std::vector<size_t> Stack;
    for (size_t I = 0; I < N; ++I) {
        switch (Items[I].Kind) {
            case TItem::Open:
                Stack.push_back(I);
                Starts[I].push_back(I + 1);
                break;
            case TItem::Branch:
            case TItem::Else:
                if (Stack.empty()) break;
                Starts[Stack.back()].push_back(I + 1);
                if (Items[I].Kind == TItem::Else) HasElse[Stack.back()] = true;
                break;
            case TItem::Close:
                if (Stack.empty()) break;
                CloseOf[Stack.back()] = I;
                Stack.pop_back();
                break;
            default:
                break;
        }
    }
    // A branch's end jumps to its block's close.
    std::vector<size_t> Jump(N, N);
    for (size_t I = 0; I < N; ++I)
        if (Items[I].Kind == TItem::Open)
            for (size_t S : Starts[I])
                if (S > I + 1) Jump[S - 1] = CloseOf[I];
    std::vector<const TItem*> Way;
    bool Within = true;
    auto Walk = [&](auto& Self, size_t I) -> void {
        if (!Within) return;
        if (I >= N) {
            if (Result.size() >= Limit) {
                Within = false;
                return;
            }
            Result.push_back(Way);
            return;
        }
        const TItem& Item = Items[I];
        switch (Item.Kind) {
            case TItem::Code:
            case TItem::Include:
                Way.push_back(&Item);
                Self(Self, I + 1);
                Way.pop_back();
                return;
            case TItem::Open:
                for (size_t S : Starts[I]) Self(Self, S);
                if (!HasElse[I]) Self(Self, CloseOf[I] + 1);
                return;
            case TItem::Branch:
            case TItem::Else:
                Self(Self, Jump[I] + 1);
                return;
            case TItem::Close:
                Self(Self, I + 1);
                return;
        }
    };
    Walk(Walk, 0);
    return Within;
}

// The names a way's uses clause lists: none when the way reads no clause; nothing when what it
// reads is no list (an include among it, a list the compiler would not take).
std::optional<std::vector<std::string>> ListOf(const std::vector<const TItem*>& Way) {
    std::vector<std::string> Names;
    // An included file before the clause holds no clause of its own when the way reads one after it.
    size_t I = 0;
    while (I < Way.size() && Way[I]->Kind == TItem::Include) ++I;
    if (I == Way.size() || Way[I]->Token != tkUses) {
        if (I > 0) return std::nullopt;
        return Names;
    }
    ++I;
    for (;;) {
        std::string Name;
        for (;;) {
            if (I >= Way.size() || Way[I]->Kind != TItem::Code || Way[I]->Token != tkIdentifier) return std::nullopt;
            Name += Way[I++]->Text;
            if (I < Way.size() && Way[I]->Kind == TItem::Code && Way[I]->Token == tkDot) {
                Name += '.';
                ++I;
                continue;
            }
            break;
        }
        Names.push_back(Name);
        if (I >= Way.size() || Way[I]->Kind != TItem::Code) return std::nullopt;
        if (Way[I]->Token == tkSemicolon) return Names;
        if (Way[I]->Token != tkComma) return std::nullopt;
        ++I;
    }
}

struct TLists {
    bool Known = false;  // all ways enumerated
    std::vector<std::optional<std::vector<std::string>>> Lists;
    bool Conditional = false;
};

TLists ListsOf(const std::string& Text, int32_t SectionEnd) {
    TLists Result;
    // A file without the section (a program, an include) has no list there.
    if (SectionEnd < 0) return Result;
    const std::vector<TItem> Items = WithoutEmptyBlocks(Collect(Text, SectionEnd));
    Result.Conditional = std::any_of(Items.begin(), Items.end(), [](const TItem& Item) {
        return Item.Kind != TItem::Code && Item.Kind != TItem::Include;
    });
    std::vector<std::vector<const TItem*>> All;
    Result.Known = Ways(Items, All);
    for (const auto& Way : All) Result.Lists.push_back(ListOf(Way));
    return Result;
}

enum class TVerdict { Unchanged, Sound, Broken, Unverified };

// Each way's list after is the list before with Added put in, or Removed taken out.
TVerdict Compare(const TLists& Before, const TLists& After, const std::string& Added, const std::string& Removed) {
    if (!Before.Known || !After.Known) return TVerdict::Unverified;
    if (Before.Lists.size() != After.Lists.size()) return TVerdict::Broken;
    bool Verified = false;
    for (size_t I = 0; I < Before.Lists.size(); ++I) {
        if (!Before.Lists[I]) continue;
        if (!After.Lists[I]) return TVerdict::Broken;
        std::vector<std::string> Expected = *Before.Lists[I], Got = *After.Lists[I];
        if (!Removed.empty()) std::erase(Expected, Upper(Removed));
        if (!Added.empty()) {
            auto At = std::find(Got.begin(), Got.end(), Upper(Added));
            if (At == Got.end()) return TVerdict::Broken;
            Got.erase(At);
        }
        if (Got != Expected) return TVerdict::Broken;
        Verified = true;
    }
    return Verified ? TVerdict::Sound : TVerdict::Unverified;
}

struct TTally {
    int Count = 0, Sound = 0, Broken = 0, Unverified = 0, Other = 0;
    std::map<std::string, int> Refused;
    std::vector<std::string> Listed;  // each file's outcome, printed with TOLVANE_LIST set
    void Print(const char* What) const {
        int RefusedCount = 0;
        for (const auto& [Reason, N] : Refused) RefusedCount += N;
        std::cout << What << ": " << Count << ", succeeded " << Sound << ", refused " << RefusedCount << ", broken "
                  << Broken << ", unverified " << Unverified << ", neither " << Other << "\n";
        for (const auto& [Reason, N] : Refused) std::cout << "  refused " << N << ": " << Reason << "\n";
        if (std::getenv("TOLVANE_LIST"))
            for (const std::string& Line : Listed) std::cout << "  " << Line << "\n";
    }
};

class AddUnitOnFpcSources : public ::testing::Test {
protected:
    AddUnitOnFpcSources() {
        Application->OnMessageBox = [this](const std::string& Text, const std::string&, int Flags) {
            if (Text.rfind("Unit ", 0) == 0 && Text.find("already used in the implementation") != std::string::npos)
                return IDYES;
            Asked.push_back(Text);
            return (Flags & MB_YESNOCANCEL) == MB_YESNOCANCEL ? IDNO : DefaultMessageBoxAnswer(Flags);
        };
    }
    ~AddUnitOnFpcSources() override { Application->OnMessageBox = nullptr; }

    // Runs Add Unit for Unit into Section (0 or 1) of the file open in Editor, and tallies it.
    void Run(TSourceEditor& Editor, const std::string& File, const std::string& Unit, bool Move, TTally& Tally) {
        const std::string Before = Editor.Text();
        int32_t IE, IU, ME, MU;
        LocateUnitSections(Before, IE, IU, ME, MU);
        const TLists InterfaceBefore = ListsOf(Before, IE), ImplementationBefore = ListsOf(Before, ME);
        Asked.clear();
        ++Tally.Count;
        try {
            TAddUnitHelper(InterfacePtr<IOTASourceEditor>(&Editor)).AddUnitToUses(Unit, Move ? 0 : Section);
        } catch (const Exception& E) {
            ++Tally.Other;
            Tally.Listed.push_back("neither " + File + ": " + E.Message());
            return;
        }
        const std::string After = Editor.Text();
        if (After == Before) {
            if (Asked.empty()) {
                ++Tally.Other;
                Tally.Listed.push_back("neither " + File);
            } else {
                ++Tally.Refused[Asked.back()];
                Tally.Listed.push_back("refused " + File + ": " + Asked.back());
            }
            return;
        }
        int32_t IE2, IU2, ME2, MU2;
        LocateUnitSections(After, IE2, IU2, ME2, MU2);
        TVerdict Verdict;
        if (Move) {
            Verdict = Compare(InterfaceBefore, ListsOf(After, IE2), Unit, "");
            const TVerdict Taken = Compare(ImplementationBefore, ListsOf(After, ME2), "", Unit);
            if (Taken != TVerdict::Sound) Verdict = Taken;
        } else {
            Verdict = Compare(Section == 0 ? InterfaceBefore : ImplementationBefore,
                              ListsOf(After, Section == 0 ? IE2 : ME2), Unit, "");
        }
        switch (Verdict) {
            case TVerdict::Sound:
                ++Tally.Sound;
                Tally.Listed.push_back("succeeded " + File + " " + (Move ? "move " + Unit : SectionName()));
                break;
            case TVerdict::Broken:
                ++Tally.Broken;
                Tally.Listed.push_back("broken " + File);
                break;
            default:
                ++Tally.Unverified;
                Tally.Listed.push_back("unverified " + File);
                break;
        }
        while (Editor.Undo()) {}
    }

    std::string SectionName() const { return Section == 0 ? "interface" : "implementation"; }

    THostIDE IDE;
    std::vector<std::string> Asked;
    int Section = 0;
};

TEST_F(AddUnitOnFpcSources, NoAddOrMoveChangesAListUnderSomeDefines) {
    const std::filesystem::path Packages = std::filesystem::path(TOLVANE_FPC_SOURCES) / "packages";
    if (!std::filesystem::is_directory(Packages)) GTEST_SKIP() << "no Free Pascal sources at " << Packages;
    std::vector<std::filesystem::path> Files;
    for (const auto& Package : std::filesystem::directory_iterator(Packages)) {
        const std::filesystem::path Src = Package.path() / "src";
        if (!std::filesystem::is_directory(Src)) continue;
        for (const auto& Entry : std::filesystem::recursive_directory_iterator(Src)) {
            const std::string Ext = Upper(Entry.path().extension().string());
            if (Entry.is_regular_file() && (Ext == ".PP" || Ext == ".PAS")) Files.push_back(Entry.path());
        }
    }
    std::sort(Files.begin(), Files.end());
    TTally Adds, Moves;
    for (const auto& Path : Files) {
        if (!IDE.OpenFile(Path.string())) continue;
        InterfacePtr<TModule> Module = IDE.FindOpenModule(Path.string());
        TSourceEditor& Editor = Module->SourceEditor();
        const std::string Text = Editor.Text();
        int32_t IE, IU, ME, MU;
        LocateUnitSections(Text, IE, IU, ME, MU);
        const std::string File = Path.lexically_relative(Packages).string();
        const TLists Interface = ListsOf(Text, IE), Implementation = ListsOf(Text, ME);
        if (IE != -1 && ME != -1) {
            for (Section = 0; Section < 2; ++Section) {
                const int32_t Uses = Section == 0 ? IU : MU;
                const TLists& Lists = Section == 0 ? Interface : Implementation;
                if (Uses != -1 && Lists.Conditional) Run(Editor, File, ProbeName, false, Adds);
            }
            // The implementation clause's first name the interface does not use moves.
            if (MU != -1 && (Interface.Conditional || Implementation.Conditional) && !Implementation.Lists.empty() &&
                Implementation.Lists[0]) {
                for (const std::string& Name : *Implementation.Lists[0]) {
                    int32_t Clause;
                    if (FindUsedUnit(Text, Name, Clause) == -1 || Clause != 1) continue;
                    Run(Editor, File, Name, true, Moves);
                    break;
                }
            }
        }
        Module->Close();
    }
    Adds.Print("adds");
    Moves.Print("moves");
    EXPECT_EQ(Adds.Broken, 0);
    EXPECT_EQ(Moves.Broken, 0);
}

}  // namespace
