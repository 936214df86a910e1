/*
 * Makes a uniquely named folder, resolves names against it by plain concatenation, and removes the
 * tree at the end.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TTempDir::TTempDir() {
    std::string Pattern = (fs::temp_directory_path() / "tolvane-XXXXXX").string();
    // mkdtemp creates the folder and overwrites the X's in Pattern with the name it chose.
    if (!mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp failed");
    FRoot = Pattern + "/";
}

TTempDir::~TTempDir() {
    // A test may have taken the rights away to make the folder fail.
    std::error_code Ignored;
    // The error_code overloads keep the destructor from throwing. Rights come back for the root
    // folder alone, not for folders below it.
    fs::permissions(FRoot, fs::perms::owner_all, fs::perm_options::add, Ignored);
    fs::remove_all(FRoot, Ignored);
}

std::string TTempDir::File(const std::string& Name, const std::string& Content) const {
    const fs::path Path = FRoot + Name;
    fs::create_directories(Path.parent_path());
    WriteTextFile(Path.string(), Content);
    return Path.string();
}

std::string TTempDir::Dir(const std::string& Name) const {
    fs::create_directories(FRoot + Name);
    // "lib" gives "lib/", while an empty name gives the root, which has its slash already.
    return FRoot + Name + (Name.empty() || Name.back() == '/' ? "" : "/");
}

void TTempDir::Link(const std::string& Target, const std::string& Name) const {
    fs::create_directory_symlink(Target, FRoot + Name);
}

std::string TTempDir::Read(const std::string& Name) const { return ReadTextFile(FRoot + Name); }

bool TTempDir::Exists(const std::string& Name) const { return fs::exists(FRoot + Name); }

void WriteTextFile(const std::string& FileName, const std::string& Text) {
    // Binary mode keeps line ends as given.
    std::ofstream(FileName, std::ios::binary) << Text;
}

// A file that cannot be opened reads as an empty string.
std::string ReadTextFile(const std::string& FileName) {
    std::ifstream In(FileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}
