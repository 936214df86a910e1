#pragma once
// The identifiers that one unit's interface part declares, with where each is declared:
// what "which unit declares it" is answered from. Reads the text with the project's tokenizer,
// the include files through a callback, so that the reader itself touches no file.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TDeclarationKind : uint8_t {
    Type,
    EnumMember,
    Constant,
    ResourceString,
    Variable,
    ThreadVar,
    Procedure,
    Function,
    Property,
};
inline constexpr int DeclarationKindCount = 9;

// "type", "enum member", "constant", ...: the words the commands show.
const char* DeclarationKindName(TDeclarationKind Kind);

struct TDeclaration {
    std::string Name;  // as first spelt
    TDeclarationKind Kind;
    bool Conditional;  // inside a conditional block wherever it is declared
    int32_t File;      // index into TUnitDeclarations::Files
    int32_t Line;      // 1-based
    int32_t Column;    // 1-based, in bytes
};

struct TUnitDeclarations {
    std::string UnitName;                    // as its heading spells it, dots included; "" for what is no unit
    std::vector<std::string> Files;          // the unit's own file first, then the include files read
    std::vector<TDeclaration> Declarations;  // in the order declared, each name once
    std::string Note;  // why the unit, or an include file of it, was passed over; "" when read whole
};

struct TDeclarationSource {
    // Reads the file at Path into Text; false when there is none or it cannot be read.
    // Called on the reading thread.
    std::function<bool(const std::string& Path, std::string& Text)> ReadFile;
    std::vector<std::string> IncludePath;  // folders searched after the including file's own
};

// Texts longer than this are passed over: no unit is, and reading one would cost what
// a thousand units cost.
inline constexpr size_t MaxDeclarationText = 16u << 20;

// The interface declarations of the unit in Text, read from the file Path.
TUnitDeclarations ReadDeclarations(const std::string& Path, std::string Text, const TDeclarationSource& Source);

// Where the code of Text first names Identifier (in any letter case), uses clauses and the
// heading aside; -1 when it never does. What tells in which part of a unit it is used.
int32_t FirstUseOf(const std::string& Text, std::string_view Identifier);
