/*
 * Finds the first uses or contains clause, then reads one entry per pass of a loop that ends at
 * the semicolon or the end of the text. Token is a single token of lookahead: each step leaves it
 * on the first token not yet consumed, so an unreadable entry can be skipped without losing the
 * comma after it.
 */
#include "host/model/ProjectSource.h"

std::vector<TProjectEntry> ParseProjectEntries(const std::string& Text) {
    std::vector<TProjectEntry> Entries;
    TPascalScanner Scanner(Text);
    TScanToken Token = Scanner.Next();
    while (Token.Kind != TScanKind::End && !Token.Is("uses") && !Token.Is("contains")) Token = Scanner.Next();
    if (Token.Kind == TScanKind::End) return Entries;

    for (Token = Scanner.Next(); Token.Kind != TScanKind::End && !Token.IsSymbol(';');) {
        TProjectEntry Entry;
        bool Readable = Token.Kind == TScanKind::Identifier;
        if (Readable) {
            Entry.Name = ScanDottedName(Scanner, Token, Token);
            if (Token.Is("in")) {
                Token = Scanner.Next();
                Readable = Token.Kind == TScanKind::String;
                Entry.HasPath = true;
                Entry.Path = Token.Value;
                Entry.PathPos = Token.Pos;
                Entry.PathLen = Token.Len;
                if (Readable) Token = Scanner.Next();
            }
            // An entry counts when a separator or the end of the text follows it directly; `A B,
            // C` drops the first entry and keeps C.
            Readable = Readable && (Token.IsSymbol(',') || Token.IsSymbol(';') || Token.Kind == TScanKind::End);
        }
        if (Readable) Entries.push_back(std::move(Entry));
        // An entry that cannot be read is passed over up to its comma, so the ones after it still count.
        while (Token.Kind != TScanKind::End && !Token.IsSymbol(',') && !Token.IsSymbol(';')) Token = Scanner.Next();
        if (!Token.IsSymbol(',')) break;
        Token = Scanner.Next();
    }
    return Entries;
}
