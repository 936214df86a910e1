// The window looks at the disk when it comes back to the front: what another
// program changed shows in the editor, where the cursor and the view stay, or is
// asked about when the editor's text has changes of its own.

#include "WindowFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>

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

TEST_F(DiskChangesTest, AReloadKeepsTheCursorAndTheScroll) {
    auto Lines = [](int Count, const std::string& Tag) {
        std::string text = "unit Unit1;\r\n";
        for (int i = 2; i <= Count; ++i) text += "  Line" + std::to_string(i) + Tag + " := 0;\r\n";
        return text;
    };
    std::string unit = Write("Unit1.pas", Lines(300, ""));
    EditorTab* tab = Open(unit);
    ASSERT_TRUE(tab);
    tab->SetCursor(150, 8);
    tab->verticalScrollBar()->setValue(120);
    const int top = tab->verticalScrollBar()->value();
    ASSERT_GT(top, 0);

    // Reloaded on its own and by the answer Yes alike; then shorter, as near as the new text allows.
    ChangeOnDisk(unit, Lines(300, "a"));
    ComeBack();
    EXPECT_EQ(tab->document()->blockCount(), 301);
    EXPECT_EQ(tab->CursorLine(), 150);
    EXPECT_EQ(tab->CursorColumn(), 8);
    EXPECT_EQ(tab->verticalScrollBar()->value(), top);

    tab->Editor()->Replace(0, 0, "{ mine }");
    tab->SetCursor(140, 30);
    tab->verticalScrollBar()->setValue(top);
    ChangeOnDisk(unit, Lines(300, "b"));
    FAnswers = {IDYES};
    ComeBack();
    ASSERT_EQ(FAsked.size(), 1u);
    EXPECT_EQ(tab->document()->findBlockByNumber(139).text().toStdString(), "  Line140b := 0;");
    EXPECT_EQ(tab->CursorLine(), 140);
    EXPECT_EQ(tab->CursorColumn(), 17) << "the end of the line, the nearest to column 30";
    EXPECT_EQ(tab->verticalScrollBar()->value(), top);

    ChangeOnDisk(unit, Lines(20, "c"));
    ComeBack();
    EXPECT_EQ(tab->CursorLine(), 21) << "the last line";
    EXPECT_EQ(tab->CursorColumn(), 1);
}

}  // namespace
