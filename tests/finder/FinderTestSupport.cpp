#include "tests/finder/FinderTestSupport.h"

#include "platform/vcl/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TTempTree::TTempTree() {
    std::string Pattern = (fs::temp_directory_path() / "finder-XXXXXX").string();
    FRoot = std::string(mkdtemp(Pattern.data())) + "/";
}

TTempTree::~TTempTree() {
    std::error_code Ignored;
    fs::remove_all(FRoot, Ignored);
}

std::string TTempTree::File(const std::string& Name, const std::string& Content) const {
    const fs::path Path = FRoot + Name;
    fs::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Content;
    return Path.string();
}

std::string TTempTree::Dir(const std::string& Name) const {
    fs::create_directories(FRoot + Name);
    return FRoot + Name + (Name.empty() || Name.back() == '/' ? "" : "/");
}

void TTempTree::Link(const std::string& Target, const std::string& Name) const {
    fs::create_directory_symlink(Target, FRoot + Name);
}

void TTestFinder::GetSearchDirs(TStringList& List) {
    At(TScanPoint::SearchDirs);
    if (!FSetup.Dirs) return TFrmUnitFinder::GetSearchDirs(List);
    for (const std::string& Dir : *FSetup.Dirs) List.Add(Dir);
}

bool TTestFinder::SearchSubDirs() {
    At(TScanPoint::SubDirs);
    return FSetup.SubDirs;
}

void TTestFinder::GetExtensions(TStringList& List) {
    At(TScanPoint::Extensions);
    if (!FSetup.Extensions) return TFrmUnitFinder::GetExtensions(List);
    List.Clear();
    for (const std::string& Extension : *FSetup.Extensions) List.Add(Extension);
}

bool TTestFinder::KeepExtension() {
    At(TScanPoint::Keep);
    return FSetup.Keep;
}

void TTestFinder::AddExtraEntries() {
    At(TScanPoint::ExtraEntries);
    TFrmUnitFinder::AddExtraEntries();
}

void UseRegistryIn(const TTempTree& Tree) { setenv("TOLVANE_IDE_REGISTRY", (Tree / "registry.reg").c_str(), 1); }

TEntries ScanEntries(TFinderSetup Setup) {
    TFormPtr<TTestFinder> Finder = TForm::Create<TTestFinder>(std::move(Setup));
    Finder->WaitForScan();
    return Finder->Entries();
}

TMessageBoxes::TMessageBoxes() {
    Application->OnMessageBox = [this](const std::string& Text, const std::string& Caption, int Flags) {
        Shown.emplace_back(Caption, Text);
        return IDOK;
    };
}

TMessageBoxes::~TMessageBoxes() { Application->OnMessageBox = nullptr; }
