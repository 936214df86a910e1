#include "host/model/FileIO.h"

#include "platform/rtl/SysUtils.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

bool ReadFileBytes(const std::string& FileName, std::string& Content) {
    if (!FileExists(FileName)) return false;
    std::ifstream In(FileName, std::ios::binary);
    if (!In) return false;
    std::ostringstream Out;
    Out << In.rdbuf();
    if (In.bad()) return false;
    Content = std::move(Out).str();
    return true;
}

void WriteFileBytes(const std::string& FileName, const std::string& Content) {
    std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
    if (Out) Out.write(Content.data(), std::streamsize(Content.size()));
    if (Out) Out.flush();
    if (!Out) throw Exception(Format("Cannot create file \"%s\". %s", {FileName, std::strerror(errno)}));
}
