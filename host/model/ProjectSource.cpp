#include "host/model/ProjectSource.h"

std::vector<TProjectEntry> ParseProjectEntries(const std::string& Text) {
    std::vector<TProjectEntry> Entries;
    TPascalScanner Scanner(Text);
    TScanToken Token = Scanner.Next();
    while (Token.Kind != TScanKind::End && !Token.Is("uses") && !Token.Is("contains")) Token = Scanner.Next();
    if (Token.Kind == TScanKind::End) return Entries;

    for (Token = Scanner.Next(); Token.Kind == TScanKind::Identifier;) {
        TProjectEntry Entry;
        Entry.Name = ScanDottedName(Scanner, Token, Token);
        if (Token.Is("in")) {
            Token = Scanner.Next();
            if (Token.Kind != TScanKind::String) break;
            Entry.HasPath = true;
            Entry.Path = Token.Value;
            Entry.PathPos = Token.Pos;
            Entry.PathLen = Token.Len;
            Token = Scanner.Next();
        }
        Entries.push_back(std::move(Entry));
        if (!Token.IsSymbol(',')) break;
        Token = Scanner.Next();
    }
    return Entries;
}
