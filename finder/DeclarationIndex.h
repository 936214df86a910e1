#pragma once
// Which unit declares an identifier: the interface declarations of every unit on the search
// folders, read on several threads and kept packed. Standard library only, so that the command
// line and a language server use it as the IDE does.

#include "scanning/DeclarationReader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// One unit as the compiler would take it: its name and the file that wins for it.
struct TIndexedUnit {
    std::string Name;
    std::string Path;
};

struct TDeclarationHit {
    std::string Name;
    std::string Unit;
    std::string File;  // the unit's file, or the include file that holds the declaration
    int32_t Line;
    int32_t Column;
    TDeclarationKind Kind;
    bool Conditional;
};

class TDeclarationIndex {
public:
    struct TOptions {
        std::vector<std::string> IncludePath;
        // 0 follows the machine: one thread a core, at most 16.
        unsigned Threads = 0;
        // Asked between units, on the reading threads: true stops the build, which then
        // leaves the index as it was.
        std::function<bool()> Stopped;
    };

    TDeclarationIndex();
    ~TDeclarationIndex();
    TDeclarationIndex(const TDeclarationIndex&) = delete;
    TDeclarationIndex& operator=(const TDeclarationIndex&) = delete;

    // Reads every unit, in the order of the compiler's preference, which ranks the hits of a
    // name; replaces the index when done. Any thread; queries meanwhile see the index before.
    // False when stopped.
    bool Build(std::vector<TIndexedUnit> Units, const TOptions& Options);
    // Reads the unit whose file is Path again, as after a save; a file that is no unit of
    // the index changes nothing. Any thread.
    void Update(const std::string& Path);
    // Brings the index to Units: where they are the units of the last build, over the same
    // include path, only those with a file changed on disk since it was read (its device,
    // inode, size, modification or change time) are read again; else a build. Any thread.
    // False when stopped.
    bool Refresh(std::vector<TIndexedUnit> Units, const TOptions& Options);

    // The declarations of Identifier (in any letter case): unconditional ones first, then
    // by the units' order. Any thread.
    std::vector<TDeclarationHit> Find(std::string_view Identifier) const;

    // Every declaration in the order of Find, name by name. Any thread.
    void ForEach(const std::function<void(const TDeclarationHit&)>& Visit) const;

    size_t Count() const;
    size_t UnitCount() const;
    // The heap the packed declarations take, beside the unit and file names.
    size_t DeclarationBytes() const;
    // Why units were passed over, one line each: "FILE: why".
    std::vector<std::string> Notes() const;

    // Reads a file as the index does: a regular file, up to MaxDeclarationText and one byte.
    static bool ReadSourceFile(const std::string& Path, std::string& Text);

    // What one build or update makes; defined with the index.
    struct TSnapshot;

private:
    // The snapshot a build or update replaces whole; a query holds the one it began with.
    std::shared_ptr<const TSnapshot> Current() const;

    mutable std::mutex FLock;
    std::shared_ptr<const TSnapshot> FSnapshot;
    TOptions FOptions;  // of the last build, for updates
};
