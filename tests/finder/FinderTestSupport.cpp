/*
 * Each override calls the test's hook before it answers, so the hook can hold or stop the scan
 * ahead of that answer. The answer comes from the setup, or from the dialog where a list is unset.
 * ScanEntries waits before it reads the catalogue, which is otherwise still filling.
 */
#include "tests/finder/FinderTestSupport.h"

#include <gtest/gtest.h>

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
    // Unlike the folders, which are appended, these replace what List held, so an empty setup list
    // leaves no extension.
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

TEntries ScanEntries(TFinderSetup Setup) {
    TFormPtr<TTestFinder> Finder = TForm::Create<TTestFinder>(std::move(Setup));
    Finder->WaitForScan();
    return Finder->Entries();
}
