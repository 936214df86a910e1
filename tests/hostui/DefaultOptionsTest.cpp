// The first start's defaults: the library path takes the compiled units' folders from the
// installed compiler's configuration (after the demo library), the browsing path their sources,
// Find Unit's file types get .pp, a compile is passed none of Free Pascal's own sources, and a
// stored value is kept.
#include "host/model/HostIDE.h"
#include "host/model/Project.h"
#include "host/ui/CompilerRunner.h"
#include "host/ui/DefaultOptions.h"
#include "host/ui/InstalledCompiler.h"
#include "settings/SettingsStore.h"
#include "tests/support/PrivateRegistry.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Parts(const std::string& Path) {
    std::vector<std::string> Dirs;
    for (const QString& Dir : QString::fromStdString(Path).split(';', Qt::SkipEmptyParts))
        Dirs.push_back(Dir.toStdString());
    return Dirs;
}

bool Has(const std::vector<std::string>& Dirs, const std::string& Dir) {
    return std::find(Dirs.begin(), Dirs.end(), Dir) != Dirs.end();
}

TEST(DefaultOptions, TheFirstStartTakesThePathsFromTheCompilersConfiguration) {
    TPrivateRegistry Registry;
    THostIDE Host;
    ASSERT_EQ(SetMissingEnvironmentOptions(Host), "");
    const std::vector<std::string> Library = Parts(Host.LibraryPath());
    ASSERT_FALSE(Library.empty());
    EXPECT_EQ(QDir(QString::fromStdString(Library.front())).dirName(), "Library");
    EXPECT_EQ(ReadFindExtensions(), ".pas,.pp,.inc,.int");
    EXPECT_NE(DefaultsOrigin(Host.RootDir()).find("Defaults: the library path is the demo library"), std::string::npos);

    std::optional<TFpcTarget> Target = InstalledFpcTarget();
    if (!Target) GTEST_SKIP() << "fpc is not installed";
    const std::string Units = Target->CompilerDir + "units/" + Target->Full();
    EXPECT_TRUE(Has(Library, Units + "/rtl")) << Host.LibraryPath();
    EXPECT_TRUE(Has(Library, Units + "/rtl-objpas")) << Host.LibraryPath();
    for (size_t I = 1; I < Library.size(); ++I) EXPECT_EQ(Library[I].rfind(Units, 0), 0u) << Library[I];
    EXPECT_NE(DefaultsOrigin(Host.RootDir()).find("Free Pascal " + Target->Version), std::string::npos);

    const std::string Sources = FreePascalSourceRoot().toStdString() + "/" + Target->Version;
    if (QDir(QString::fromStdString(Sources)).exists()) {
        const std::vector<std::string> Browsing = Parts(Host.BrowsingPath());
        EXPECT_TRUE(Has(Browsing, Sources + "/rtl/objpas")) << Host.BrowsingPath();
        EXPECT_TRUE(Has(Browsing, Sources + "/packages/rtl-objpas/src/inc")) << Host.BrowsingPath();
    }

    // Project | Compile passes the library path, and none of Free Pascal's own sources.
    const std::string Project = (QDir::tempPath() + "/Nowhere.dpr").toStdString();
    for (const QString& Dir : CompilerRunner::SearchDirs(Host, QString::fromStdString(Project)))
        EXPECT_FALSE(Dir.startsWith(FreePascalSourceRoot() + '/')) << Dir.toStdString();
}

TEST(DefaultOptions, StoredFileTypesAreKept) {
    TPrivateRegistry Registry;
    WriteFindExtensions(".pas");
    THostIDE Host;
    ASSERT_EQ(SetMissingEnvironmentOptions(Host), "");
    EXPECT_EQ(ReadFindExtensions(), ".pas");
    // What the expert falls back to without a stored value stays the system's.
    EXPECT_STREQ(DefaultFindExtensions, ".pas,.inc,.int");
}

}  // namespace
