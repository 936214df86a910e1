/*
 * Joins root, kind and capitalized name with slashes; ResourceExists asks Qt for that same path,
 * so both follow one naming rule.
 */
#include "platform/vcl/Resources.h"

#include "platform/rtl/SysUtils.h"

#include <QFile>

std::string ResourcePath(HINSTANCE Instance, const char* Kind, const std::string& Name) {
    return std::string(Instance ? Instance : "") + "/" + Kind + "/" + UpperCase(Name);
}

bool ResourceExists(HINSTANCE Instance, const char* Kind, const std::string& Name) {
    return QFile::exists(QString::fromStdString(ResourcePath(Instance, Kind, Name)));
}
