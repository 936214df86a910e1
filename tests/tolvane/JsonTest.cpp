// tolvane --json over file names that are not UTF-8: the output is JSON still,
// and every path's bytes come back from the field beside it.
#include "tests/support/TempDir.h"
#include "tests/tolvane/TolvaneRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray Bytes(const std::string& Text) { return QByteArray(Text.data(), qsizetype(Text.size())); }
QByteArray FromBase64(const QJsonValue& Value) { return QByteArray::fromBase64(Value.toString().toLatin1()); }

// The one result of a run's JSON.
QJsonObject OnlyResult(const TToolRun& Run) {
    if (Run.Out.size() != 1) return {};
    QJsonParseError Error;
    const QJsonDocument Document = QJsonDocument::fromJson(Bytes(Run.Out[0]), &Error);
    EXPECT_EQ(Error.error, QJsonParseError::NoError) << Error.errorString().toStdString() << ": " << Run.Out[0];
    const QJsonArray Results = Document.object()["results"].toArray();
    EXPECT_EQ(Results.size(), 1);
    return Results.isEmpty() ? QJsonObject() : Results[0].toObject();
}

TEST(Json, PathsThatAreNotUtf8StayJsonAndLoseNothing) {
    // Latin-1 names, as an old archive unpacks them: a unit in two folders of the library path.
    TTempDir Disk;
    const std::string First = Disk.File("lib/Caf\xe9.pas"), Second = Disk.File("more/Caf\xe9.pas");
    const QJsonObject Found = OnlyResult(RunTolvane({"find-unit", "--library-path", Disk / "lib;" + Disk / "more",
                                                     "--browsing-path", "", "--all", "--json", "Caf"}));
    EXPECT_EQ(Found["path"].toString(), QString::fromStdString(First)) << "U+FFFD for the byte";
    EXPECT_EQ(FromBase64(Found["pathBytes"]), Bytes(First));
    const QJsonArray Every = Found["pathsBytes"].toArray();
    ASSERT_EQ(Every.size(), 2);
    EXPECT_EQ(FromBase64(Every[0]), Bytes(First));
    EXPECT_EQ(FromBase64(Every[1]), Bytes(Second));
    EXPECT_FALSE(Found.contains("nameBytes")) << "a UTF-8 string has no bytes beside it";

    // An argument goes to the program as UTF-8: the folder is its working folder instead.
    const std::string Folder = Disk.Dir("src/Fran\xe7ois");
    const std::string Unit =
        Disk.File("src/Fran\xe7ois/Main.pas", "unit Main;\n\ninterface\n\nimplementation\n\nend.\n");
    const QJsonObject Added =
        OnlyResult(RunTolvane({"add-unit", "Main.pas", "Tools", "--json"}, "", [&] { (void)!chdir(Folder.c_str()); }));
    EXPECT_EQ(Added["message"].toString(), "Added Tools to the interface uses clause");
    EXPECT_EQ(FromBase64(Added["fileBytes"]), Bytes(Unit));
}

}  // namespace
