// The installed compiler as the program asks it (compiler/FpcOnPath): what the shell's fpc says of
// its target, and nothing where the PATH holds no fpc (nor a file named so that cannot be run).
#include "compiler/FpcOnPath.h"
#include "tests/compiler/InstalledFpc.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace {

using FpcOnPath = TWithInstalledFpc;

TEST_F(FpcOnPath, SaysWhatTheShellsFpcSays) {
    const std::optional<TFpcTarget> Asked = InstalledFpcTarget();
    ASSERT_TRUE(Asked);
    EXPECT_EQ(Asked->Cpu, Target.Cpu);
    EXPECT_EQ(Asked->Os, Target.Os);
    EXPECT_EQ(Asked->Version, Target.Version);
    EXPECT_EQ(Asked->CompilerDir, Target.CompilerDir);
}

TEST(FpcOnPathAbsent, IsNothingWithoutAnFpcToRun) {
    TTempDir Disk;
    Disk.File("bin/fpc", "not a program\n");  // not executable
    const char* const Old = std::getenv("PATH");
    const std::string Previous = Old ? Old : "";
    for (const std::string& Path : {Disk / "empty", Disk / "bin", std::string()}) {
        SCOPED_TRACE(Path);
        setenv("PATH", Path.c_str(), 1);
        EXPECT_FALSE(InstalledFpcTarget());
    }
    setenv("PATH", Previous.c_str(), 1);
}

}  // namespace
