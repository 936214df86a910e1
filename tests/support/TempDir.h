#pragma once
// A fresh folder under the system's temporary folder as a test's disk, removed with the object.
#include <string>

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    // The folder, ending in '/'.
    const std::string& Root() const { return FRoot; }
    std::string operator/(const std::string& Name) const { return FRoot + Name; }
    // Creates the file and the folders on the way, writing Content byte for byte; answers its full name.
    std::string File(const std::string& Name, const std::string& Content = "") const;
    // Creates the folder; answers its full name with a trailing '/'.
    std::string Dir(const std::string& Name) const;
    void Link(const std::string& Target, const std::string& Name) const;
    std::string Read(const std::string& Name) const;
    bool Exists(const std::string& Name) const;

private:
    std::string FRoot;
};

void WriteTextFile(const std::string& FileName, const std::string& Text);
std::string ReadTextFile(const std::string& FileName);
