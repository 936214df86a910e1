#pragma once
// The Find Declaration dialog: the unit finder over the declarations of the units it finds,
// a row for each unit that declares a name ("TStringList — Classes (type, path)", and
// "IfThen — 1. StrUtils (...)", "IfThen — 2. Math (...)" where several do), filtered as Find
// Unit filters its names; OK chooses one declaration, whose unit the command adds.
#include "finder/DeclarationIndex.h"
#include "finder/uUnitFinder.h"

#include <map>
#include <optional>
#include <string>

class TFrmDeclarationFinder : public TFrmUnitFinder {
public:
    explicit TFrmDeclarationFinder(TComponent* Owner);
    std::string ClassName() const override { return "TFrmDeclarationFinder"; }

    // The text the dialog opens with, as if typed: the identifier under the cursor.
    void SetIdentifier(const std::string& Identifier);
    // The declaration of the row chosen when OK was clicked; none without one.
    std::optional<TDeclarationHit> ChosenDeclaration() const;

    // The row's text for a declaration, the Rank-th of Of that declare its name: numbered
    // where there are several, so that the compiler's choice comes first.
    static std::string RowText(const TDeclarationHit& Hit, size_t Rank = 1, size_t Of = 1);
    // The units that declare Identifier, in the order of the command line's find-declaration:
    // the dialog's scan run to its end without a window. Main thread.
    static std::vector<std::string> UnitsDeclaring(const std::string& Identifier);

protected:
    std::string GetCaption() override;
    void GetExtensions(TStringList& List) override;  // scan thread
    bool KeepExtension() override;                   // scan thread
    // Indexes the units found and puts a row for each declaration in their place.
    void AddExtraEntries() override;  // scan thread

    std::map<std::string, TDeclarationHit> FRows;     // written by the scan thread before its end
    std::shared_ptr<const TDeclarationIndex> FIndex;  // likewise
};

// The identifier that Text holds at Pos (or just before it), "" where there is none.
std::string IdentifierAt(const std::string& Text, int Pos);
