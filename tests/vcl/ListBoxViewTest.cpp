// A row cut at the list's right edge can still be read whole, as a tip.
#include "platform/vcl/ListBoxView.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TRows : public TListSource {
public:
    std::vector<std::string> Rows;
    int Count() const override { return int(Rows.size()); }
    std::string Strings(int Index) const override { return Rows[size_t(Index)]; }
};

// The tip shown when the pointer rests on Row; empty when none is.
QString TipOver(TListBoxView& View, int Row) {
    QToolTip::hideText();  // goes after a moment
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
    const QPoint Pos = View.RowRect(Row).center();
    QHelpEvent Help(QEvent::ToolTip, Pos, View.viewport()->mapToGlobal(Pos));
    QApplication::sendEvent(View.viewport(), &Help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(ListBoxView, OnlyACutRowShowsItsWholeTextAsATip) {
    TRows Rows;
    Rows.Rows = {"/short", "/a/directory/name/so/long/that/no/narrow/list/can/show/all/of/it"};
    TListBoxView View;
    View.resize(150, 100);
    View.Reset(&Rows);
    View.show();
    EXPECT_EQ(TipOver(View, 0), QString()) << "a row that fits";
    EXPECT_EQ(TipOver(View, 1).toStdString(), Rows.Rows[1]);
    View.resize(750, 100);
    EXPECT_EQ(TipOver(View, 1), QString()) << "the same row once the list is wide enough";
    QToolTip::hideText();
}

}  // namespace
