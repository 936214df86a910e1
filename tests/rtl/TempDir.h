/*
 * Gives a test a directory of its own that lives as long as the object: files are named through
 * the / operator, written and read back whole by the two text helpers, and deleted along with the
 * directory.
 */
#pragma once
// A fresh directory under the system's temporary folder, removed with the object.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TTempDir {
public:
    TTempDir() {
        std::string Pattern = (std::filesystem::temp_directory_path() / "tolvane-XXXXXX").string();
        FPath = mkdtemp(Pattern.data());
    }
    ~TTempDir() {
        std::error_code Ignored;
        // A test may have taken the owner's rights away; remove_all needs them back to list and
        // unlink the entries.
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     Ignored);
        std::filesystem::remove_all(FPath, Ignored);
    }
    // A copy would delete the same directory a second time.
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    // The directory with a trailing '/'.
    std::string Path() const { return FPath + "/"; }
    std::string operator/(const std::string& Name) const { return FPath + "/" + Name; }

private:
    std::string FPath;
};

inline void WriteTextFile(const std::string& FileName, const std::string& Text) {
    std::ofstream(FileName, std::ios::binary) << Text;
}

inline std::string ReadTextFile(const std::string& FileName) {
    std::ifstream In(FileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}
