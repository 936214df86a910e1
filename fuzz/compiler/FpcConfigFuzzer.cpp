// libFuzzer target over the compiler's configuration reader: the input is three files (fpc.cfg
// in a fresh working folder, a.cfg and b.cfg beside it) and the command line's -Fu folder. Checked
// for every input: the reader returns, every folder of the unit and include paths is absolute,
// ends in '/' and is there once, and every file it read is one it was given or one outside the
// folder that exists.

#include "compiler/FpcConfig.h"
#include "compiler/UnitSearch.h"
#include "fuzz/FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

void CheckFolders(const std::vector<std::string>& Folders, const char* What) {
    std::set<std::string> Seen;
    for (const std::string& Folder : Folders) {
        CHECK(!Folder.empty() && Folder.front() == '/' && Folder.back() == '/', std::string(What) + ": " + Folder);
        CHECK(Seen.insert(Folder).second, std::string(What) + " twice: " + Folder);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string Input(reinterpret_cast<const char*>(Data), Size);
    TFuzzReader Reader(Input, 1024);
    // One folder for the run, its files written again for each input; never destroyed, so that
    // the removal at the end still has its name.
    static const std::string& Dir = *new std::string([] {
        char Pattern[] = "/tmp/fpc-config-fuzz-XXXXXX";
        if (!mkdtemp(Pattern)) std::abort();
        const std::string Made = std::string(Pattern) + "/";
        mkdir((Made + "sub").c_str(), 0700);
        mkdir((Made + "sub/x").c_str(), 0700);
        std::atexit([] {
            std::error_code Ignored;
            std::filesystem::remove_all(Dir, Ignored);
        });
        return Made;
    }());
    for (const char* Name : {"fpc.cfg", "a.cfg", "b.cfg"}) std::ofstream(Dir + Name, std::ios::binary) << Reader.Text();

    TFpcOptions Options;
    Options.Target = {"x86_64", "linux", "3.2.2", Dir + "bin/"};
    Options.CurrentDir = Dir;
    Options.Arguments = {"-Fu" + Reader.Text(), "-dFUZZ"};
    Options.Environment = [](const std::string& Name) -> std::optional<std::string> {
        if (Name == "HOME") return "/nonexistent-home";
        return std::nullopt;
    };
    const TFpcConfig Config = ReadFpcConfig(Options);
    CheckFolders(Config.UnitPath, "unit path");
    CheckFolders(Config.IncludePath, "include path");
    for (const std::string& File : Config.Read) {
        struct stat Info;
        CHECK(stat(File.c_str(), &Info) == 0 && S_ISREG(Info.st_mode), "read: " + File);
    }
    FindUnitFile(UnitSearchPlaces(Config, Dir, ""), Reader.Text());
    return 0;
}
