// The window looks at the disk when it comes back to the front: what another
// program changed shows in the editor, or is asked about when the editor's text
// has changes of its own.

#include "WindowFixture.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdio>

namespace {

class DiskChangesTest : public WindowTest {
protected:
    // As when the user comes back from another program.
    void ComeBack() {
        QEvent activate(QEvent::ApplicationActivate);
        QCoreApplication::sendEvent(qApp, &activate);
        QTest::qWait(20);
    }

    static void ChangeOnDisk(const std::string& FileName, const std::string& Content) {
        FILE* file = std::fopen(FileName.c_str(), "wb");
        ASSERT_TRUE(file);
        std::fwrite(Content.data(), 1, Content.size(), file);
        std::fclose(file);
    }
};

TEST_F(DiskChangesTest, ComingBackReloadsAnUnmodifiedEditorAndAsksForAModifiedOne) {
    std::string unit = Write("Unit1.pas", "unit Unit1;\r\nend.\r\n");
    EditorTab* tab = Open(unit);
    ASSERT_TRUE(tab);

    ChangeOnDisk(unit, "unit Unit1;\r\n{ theirs }\r\nend.\r\n");
    ComeBack();
    EXPECT_EQ(tab->document()->toPlainText().toStdString(), "unit Unit1;\n{ theirs }\nend.\n");
    EXPECT_TRUE(FAsked.empty());

    tab->Editor()->Replace(0, 0, "{ mine }");
    ChangeOnDisk(unit, "unit Unit1;\r\n{ theirs again }\r\nend.\r\n");
    FAnswers = {IDYES};
    ComeBack();
    ASSERT_EQ(FAsked.size(), 1u);
    EXPECT_NE(FAsked[0].Text.find("has been changed on disk"), std::string::npos) << FAsked[0].Text;
    EXPECT_EQ(tab->document()->toPlainText().toStdString(), "unit Unit1;\n{ theirs again }\nend.\n");
    EXPECT_FALSE(tab->Editor()->GetModified());

    // Nothing changed since: coming back again asks nothing.
    ComeBack();
    EXPECT_EQ(FAsked.size(), 1u);
}

}  // namespace
