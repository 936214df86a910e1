// Writes numbered values into the registry file named by TOLVANE_IDE_REGISTRY,
// for the tests that run several writers at once or kill one mid-write.
//   registry_hammer ID COUNT    (COUNT 0: until killed)
// Value "P<ID>-<i>" is i under the shared key; "S<ID>-<i>" is a string with
// quotes, backslashes, commas and a line break under the writer's own key.
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"

#include <cstdio>
#include <string>

int main(int Argc, char** Argv) {
    if (Argc != 3) {
        std::fprintf(stderr, "usage: registry_hammer ID COUNT\n");
        return 2;
    }
    const std::string Id = Argv[1];
    const int Count = StrToInt(Argv[2]);
    try {
        for (int I = 0; Count == 0 || I < Count; ++I) {
            TRegistry Shared(KEY_READ | KEY_WRITE);
            if (!Shared.OpenKey("\\Software\\Hammer", true)) return 1;
            Shared.WriteInteger("P" + Id + "-" + IntToStr(I), I);
            TRegistry Own(KEY_READ | KEY_WRITE);
            if (!Own.OpenKey("\\Software\\Hammer\\W" + Id, true)) return 1;
            Own.WriteString("S" + Id + "-" + IntToStr(I),
                            "\"" + Id + "\\" + IntToStr(I) + ",\n" + std::string(200, '='));
        }
    } catch (const Exception& E) {
        std::fprintf(stderr, "registry_hammer %s: %s\n", Id.c_str(), E.what());
        return 1;
    }
    return 0;
}
