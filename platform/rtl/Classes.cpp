// TStringList; the threads of Classes.h are in ClassesThreads.cpp.
#include "platform/rtl/Classes.h"

#include <algorithm>

// Limit is one past the highest index allowed: Count() for an existing item, Count() + 1 from
// Insert, which may also append. With three items, index 3 passes for Insert but raises EListError
// for Delete.
void TStringList::CheckIndex(int Index, int Limit) const {
    if (Index < 0 || Index >= Limit) throw EListError(Format("List index out of bounds (%d)", {IntToStr(Index)}));
}

int TStringList::Add(const std::string& S) {
    if (!FSorted) {
        FItems.push_back(S);
        return Count() - 1;
    }
    int Index = 0;
    if (Find(S, Index)) {
        if (FDuplicates == dupIgnore) return Index;
        if (FDuplicates == dupError) throw EListError("String list does not allow duplicates");
    }
    // Reached when S is new, or with dupAccept, where Find gave the first equal item, so S goes in
    // front of its equals.
    FItems.insert(FItems.begin() + Index, S);
    return Index;
}

void TStringList::AddStrings(const TStringList& Strings) {
    // Adding to FItems while iterating over it could invalidate the loop's iterators, so a list
    // added to itself is read from a copy.
    if (&Strings == this) {
        TStringList Copy(Strings);
        AddStrings(Copy);
        return;
    }
    for (const std::string& S : Strings) Add(S);
}

void TStringList::Insert(int Index, const std::string& S) {
    if (FSorted) throw EListError("Operation not allowed on sorted list");
    CheckIndex(Index, Count() + 1);
    FItems.insert(FItems.begin() + Index, S);
}

void TStringList::Delete(int Index) {
    CheckIndex(Index, Count());
    FItems.erase(FItems.begin() + Index);
}

const std::string& TStringList::Strings(int Index) const {
    CheckIndex(Index, Count());
    return FItems[size_t(Index)];
}

void TStringList::Put(int Index, const std::string& S) {
    if (FSorted) throw EListError("Operation not allowed on sorted list");
    CheckIndex(Index, Count());
    FItems[size_t(Index)] = S;
}

bool TStringList::Find(const std::string& S, int& Index) const {
    if (!FSorted) {
        for (int I = 0; I < Count(); ++I)
            if (CompareText(FItems[size_t(I)], S) == 0) {
                Index = I;
                return true;
            }
        Index = Count();
        return false;
    }
    // Lands on the first of several equal items.
    bool Found = false;
    // Items before L are less than S and items after H are not, so L ends where S belongs. For b
    // in a, b, b, c with dupAccept: I = 1 matches and H becomes 0, I = 0 is less, and L ends at 1.
    int L = 0, H = Count() - 1;
    while (L <= H) {
        int I = (L + H) / 2;
        int C = CompareText(FItems[size_t(I)], S);
        if (C < 0) {
            L = I + 1;
        } else {
            H = I - 1;
            if (C == 0) {
                Found = true;
                if (FDuplicates != dupAccept) L = I;
            }
        }
    }
    Index = L;
    return Found;
}

int TStringList::IndexOf(const std::string& S) const {
    int Index = -1;
    return Find(S, Index) ? Index : -1;
}

void TStringList::Sort() {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const std::string& A, const std::string& B) { return CompareText(A, B) < 0; });
}

void TStringList::SetSorted(bool Value) {
    // Sorts only on the change to sorted; after that the order holds because Add inserts in place
    // while Insert and Put refuse.
    if (Value && !FSorted) Sort();
    FSorted = Value;
}

// ---- Comma text -----------------------------------------------------------

namespace {

// Where char is signed, bytes from 0x80 up would be negative and count as blanks without the cast.
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }

bool NeedsQuotes(const std::string& S) {
    return std::any_of(S.begin(), S.end(), [](char C) { return IsBlank(C) || C == ',' || C == '"'; });
}

std::string Quoted(const std::string& S) {
    std::string R = "\"";
    for (char C : S) {
        if (C == '"') R += '"';
        R += C;
    }
    return R + '"';
}

}  // namespace

std::string TStringList::CommaText() const {
    // An empty result already stands for an empty list, so a single empty item needs a form of its
    // own.
    if (Count() == 1 && FItems[0].empty()) return "\"\"";
    std::string R;
    for (size_t I = 0; I < FItems.size(); ++I) {
        if (I > 0) R += ',';
        R += NeedsQuotes(FItems[I]) ? Quoted(FItems[I]) : FItems[I];
    }
    return R;
}

namespace {

// Reads a quoted item from Text[P] == '"'; a doubled quote is one quote, and
// an item left open runs to the end of the text.
std::string ReadQuoted(const std::string& Text, size_t& P) {
    std::string R;
    for (++P; P < Text.size(); ++P) {
        if (Text[P] == '"') {
            if (P + 1 < Text.size() && Text[P + 1] == '"') {
                R += '"';
                ++P;
            } else {
                ++P;
                return R;
            }
        } else {
            R += Text[P];
        }
    }
    return R;
}

}  // namespace

void TStringList::SetCommaText(const std::string& Value) {
    Clear();
    const size_t N = Value.size();
    size_t P = 0;
    while (P < N && IsBlank(Value[P])) ++P;
    while (P < N) {
        if (Value[P] == '"') {
            Add(ReadQuoted(Value, P));
        } else {
            size_t Start = P;
            while (P < N && !IsBlank(Value[P]) && Value[P] != ',') ++P;
            // Start equals P when a comma stands here, so a,,b gives an empty item between a and
            // b. A blank ends an item as well.
            Add(Value.substr(Start, P - Start));
        }
        while (P < N && IsBlank(Value[P])) ++P;
        if (P < N && Value[P] == ',') {
            // The loop stops at the end of the text, so the empty item after a final comma must be
            // added here.
            if (P + 1 == N) Add(std::string());
            do ++P;
            while (P < N && IsBlank(Value[P]));
        }
    }
}
