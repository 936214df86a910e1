// libFuzzer target over the tokenizer and the uses-clause locator routines.
// The input is the text as bytes. Checked: every token lies inside the text (a CR line break
// may cover the terminating NUL, as its length is 2), positions never go back, the reading
// ends at tkEndOfText within one read per character, every token agrees with a literal
// reading of the token rules, every position a routine answers lies within the text, and the
// declaration reader's declarations are identifiers at places the text has.

#include "fuzz/scanning/ReferenceTokenizer.h"
#include "scanning/CodeReader.h"
#include "scanning/DeclarationReader.h"
#include "scanning/PasTokenizer.h"
#include "scanning/uUsesParser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The abort makes libFuzzer stop and report the input; a and b are the values the failing check
// chose to print.
[[noreturn]] void Fail(const char* what, int32_t a, int32_t b) {
    std::fprintf(stderr, "invariant broken: %s (%d, %d)\n", what, a, b);
    std::abort();
}

// The two values are evaluated only when the condition fails. The do-while makes it one statement,
// so it can stand as the body of an if or a loop.
#define CHECK(cond, a, b)                                 \
    do {                                                  \
        if (!(cond)) Fail(#cond, int32_t(a), int32_t(b)); \
    } while (0)

bool IsLineBreak(TPasTokenKind k) { return k == tkLineBreak || k == tkCommentLineBreak; }

// Reads the whole text, checking each token; returns the token starts and the identifiers.
void CheckTokens(const char* text, int32_t length, std::vector<int32_t>& starts,
                 std::vector<std::string>& identifiers) {
    TmPasParser parser;
    parser.SetSourceText(text);
    TReferenceTokenizer reference(text);
    const TmPasToken& t = parser.Token();
    int32_t previous = 0;
    for (int32_t reads = 0;; ++reads) {
        // A tokenizer that stops advancing fails here instead of looping for ever: for a text of 3
        // characters the sixth read is refused.
        CHECK(reads <= length + 1, reads, length);
        parser.ReadToken();
        reference.Read();
        CHECK(t.Kind == reference.Kind, t.Kind, reference.Kind);
        CHECK(t.Position == reference.Position, t.Position, reference.Position);
        CHECK(t.Length == reference.Length, t.Length, reference.Length);
        CHECK(parser.CommentState() == reference.State, parser.CommentState(), reference.State);
        CHECK(parser.ReadPos() == reference.ReadPos, parser.ReadPos(), reference.ReadPos);
        CHECK(t.Kind != tkNone && t.Kind < PasTokenKindCount, t.Kind, 0);
        CHECK(t.Position >= previous && t.Position <= length, t.Position, previous);
        CHECK(t.Length >= 0, t.Length, 0);
        // For "a\r" the break starts at 1 and ends at 3, one past the length of 2.
        CHECK(t.Position + t.Length <= length + (IsLineBreak(t.Kind) ? 1 : 0), t.Position, t.Length);
        // An empty token may stand only at the end: tkEndOfText, or the empty comment piece after
        // the LF in "{a\n".
        CHECK(t.Length > 0 || t.Position == length, t.Position, t.Length);
        CHECK(int32_t(t.GetTokenText().size()) == t.Length, t.Length, 0);
        previous = t.Position;
        if (t.Kind == tkEndOfText) break;
        starts.push_back(t.Position);
        if (t.Kind == tkIdentifier && identifiers.size() < 8) identifiers.push_back(t.GetTokenText());
    }
    CHECK(t.Position == length && t.Length == 0, t.Position, t.Length);
    parser.ReadToken();
    CHECK(t.Kind == tkEndOfText && t.Position == length, t.Kind, t.Position);

    // Seeking to a token read before starts a token there (an LF before it aside).
    for (size_t i = 0; i < starts.size() && i < 64; ++i) {
        // The reference drops its comment state here, so a start inside a comment is read as code,
        // and the parser has to agree. A start equal to length gives tkEndOfText.
        parser.SeekTo(starts[i]);
        reference.SeekTo(starts[i]);
        CHECK(t.Kind == reference.Kind && t.Length == reference.Length, t.Kind, reference.Kind);
        CHECK(t.Position >= starts[i] && t.Position <= length, t.Position, starts[i]);
    }
}

// -1 stands for not found; the position just past the last character counts as inside.
bool InText(int32_t pos, int32_t length) { return pos == -1 || (pos >= 0 && pos <= length); }

// Ascending, apart, inside the text, and one of them holding the entry's start.
void CheckRanges(const std::vector<TTextRange>& ranges, int32_t pos, int32_t length) {
    CHECK(!ranges.empty(), pos, length);
    int32_t previousEnd = -1;
    bool holdsPos = false;
    for (const TTextRange& r : ranges) {
        // Ranges are half-open and may not touch: [3,5) and [5,9) fail, since 5 is not below 5.
        // Beginning with -1 lets the first range start at 0.
        CHECK(previousEnd < r.Start && r.Start < r.End && r.End <= length, r.Start, r.End);
        holdsPos = holdsPos || (r.Start <= pos && pos < r.End);
        previousEnd = r.End;
    }
    CHECK(holdsPos, pos, ranges.front().Start);
}

// FindUsesListEnd takes the start in pos and leaves the end there. A negative usesPos means no
// clause was found, so nothing is tried. Even when the answer is false, pos has to lie between
// usesPos and length.
void CheckListEnd(const std::string& text, int32_t length, int32_t usesPos, bool isProgram) {
    if (usesPos < 0) return;
    int32_t pos = usesPos;
    const bool found = FindUsesListEnd(pos, text, isProgram);
    CHECK(pos >= usesPos && pos <= length, pos, usesPos);
    CHECK(!found || text[pos] == ';', pos, found);
}

void CheckLocator(const std::string& text, int32_t length, const std::vector<int32_t>& starts,
                  const std::vector<std::string>& identifiers, bool again) {
    int32_t interfaceEnd, interfaceUses, implementationEnd, implementationUses;
    LocateUnitSections(text, interfaceEnd, interfaceUses, implementationEnd, implementationUses);
    for (int32_t p : {interfaceEnd, interfaceUses, implementationEnd, implementationUses})
        CHECK(InText(p, length), p, length);
    CHECK(implementationEnd == -1 || implementationEnd > interfaceEnd, implementationEnd, interfaceEnd);
    int32_t headingEnd, usesPos;
    LocateProgramUses(text, headingEnd, usesPos);
    CHECK(InText(headingEnd, length) && InText(usesPos, length), headingEnd, usesPos);
    CHECK(headingEnd == -1 || text[headingEnd - 1] == ';', headingEnd, 0);

    for (bool isProgram : {false, true}) {
        CheckListEnd(text, length, interfaceUses, isProgram);
        CheckListEnd(text, length, implementationUses, isProgram);
        CheckListEnd(text, length, usesPos, isProgram);
        CheckListEnd(text, length, 0, isProgram);
    }

    bool before = true;  // IsInInterfacePart is true, then false, as the position grows
    for (size_t i = 0; i < starts.size() && i < 32; ++i) {
        const bool inInterface = IsInInterfacePart(text, starts[i]);
        CHECK(before || !inInterface, starts[i], 0);
        before = inInterface;
    }

    std::vector<std::string> names = identifiers;
    names.push_back("A");
    for (const std::string& name : names) {
        int32_t clause = -1;
        const int32_t pos = FindUsedUnit(text, name, clause);
        CHECK(InText(pos, length), pos, length);
        if (pos < 0) continue;
        CHECK(clause == 0 || clause == 1, clause, pos);
        std::vector<TTextRange> ranges;
        if (!GetUnitRemovalRanges(text, pos, ranges)) {
            CHECK(ranges.empty(), ranges.size(), pos);
            continue;
        }
        CheckRanges(ranges, pos, length);
        if (again) {
            // The text after the removal reads as well.
            std::string removed = text.substr(0, size_t(length));
            for (auto r = ranges.rbegin(); r != ranges.rend(); ++r)
                removed.erase(size_t(r->Start), size_t(r->End - r->Start));
            CheckLocator(removed, int32_t(removed.size()), {}, {}, false);
        }
    }
    for (size_t i = 0; i < starts.size() && i < 16; ++i) {
        std::vector<TTextRange> ranges;
        if (GetUnitRemovalRanges(text, starts[i], ranges)) CheckRanges(ranges, starts[i], length);
        (void)IsInConditionalBranch(text, 0, starts[i]);
        std::vector<TPasTokenKind> kinds;
        (void)FirstCodeKindsAfter(text, starts[i], kinds);
    }
    // A place every set of defines reads lies after the USES keyword, at its end or an entry's.
    for (int32_t uses : {interfaceUses, implementationUses, usesPos}) {
        bool afterUses = false;
        const int32_t place = FindPlaceReadUnderEveryDefine(text, uses, afterUses);
        CHECK(place == -1 || (place > uses && place <= length), place, uses);
        CHECK(!afterUses || place == -1 || place == uses + 4, place, uses);
    }
    for (const std::string& name : names) {
        int32_t previousEnd = 0;
        for (const TTextRange& r : FindQualifiedReferences(text, name)) {
            CHECK(previousEnd <= r.Start && r.Start < r.End && r.End <= length, r.Start, r.End);
            previousEnd = r.End;
        }
    }
}

}  // namespace

// The declaration reader over the text, which is also every include file it names: each
// declaration an identifier, at a place its file has, and the include loop ended.
void CheckDeclarations(const std::string& text) {
    TDeclarationSource source;
    source.ReadFile = [&text](const std::string&, std::string& read) {
        read = text;
        return true;
    };
    const TUnitDeclarations unit = ReadDeclarations("/f/u.pas", text, source);
    if (unit.Files.empty() || unit.Files.size() > 257) Fail("declaration files", int32_t(unit.Files.size()), 0);
    for (const TDeclaration& d : unit.Declarations) {
        if (d.File < 0 || size_t(d.File) >= unit.Files.size()) Fail("declaration file", d.File, 0);
        if (d.Line < 1 || d.Column < 1 || d.Name.empty()) Fail("declaration place", d.Line, d.Column);
        if (d.File == 0 && (d.Column > int32_t(text.size()) || size_t(d.Line) > text.size() + 1))
            Fail("declaration beyond the text", d.Line, d.Column);
        const char first = d.Name[0];
        if (!(first == '_' || (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')))
            Fail("declaration name", d.Line, d.Column);
    }
    const int32_t use = FirstUseOf(text, "a");
    if (use < -1 || use >= int32_t(text.size()) + 1) Fail("first use", use, int32_t(text.size()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int32_t length = int32_t(std::strlen(text.c_str()));
    std::vector<int32_t> starts;
    std::vector<std::string> identifiers;
    CheckTokens(text.c_str(), length, starts, identifiers);
    CheckLocator(text, length, starts, identifiers, true);
    CheckDeclarations(text);
    return 0;
}
