/*
 * Draws a list of text rows and turns mouse and key input into a selection. Rows have no objects
 * of their own: the scroll bar's value is the number of the top row, and RowRect, RowAt and
 * paintEvent compute positions from it and RowHeight. Clicks and navigation keys pass a target row
 * to MoveTo, which updates FCurrent, FAnchor and FSelected; the event handler then calls OnSelect,
 * which SelectOnly and SetSelected do not do themselves. FCount is a copy of the source's count,
 * refreshed by Reset and Grown.
 */
#include "platform/vcl/ListBoxView.h"

#include "platform/rtl/SysUtils.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int TextLeft = 2;  // the gap before a row's text

}  // namespace

int TListSource::IndexOfPrefix(const std::string& Text) const {
    for (int I = 0, N = Count(); I < N; ++I)
        if (StartsText(Text, Strings(I))) return I;
    return -1;
}

TListBoxView::TListBoxView(QWidget* Parent) : QAbstractScrollArea(Parent) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void TListBoxView::Reset(const TListSource* Source) {
    FSource = Source;
    FCount = Source ? Source->Count() : 0;
    FCurrent = FAnchor = -1;
    FSelected.clear();
    verticalScrollBar()->setValue(0);
    UpdateScrollBar();
    viewport()->update();
}

// Rows already present keep their numbers, so selection, anchor and scroll position stay valid and
// only the count and scroll range need refreshing.
void TListBoxView::Grown() {
    FCount = FSource ? FSource->Count() : 0;
    UpdateScrollBar();
    viewport()->update();
}

int TListBoxView::RowHeight() const { return fontMetrics().height() + 1; }
int TListBoxView::PageRows() const { return std::max(1, viewport()->height() / RowHeight()); }

void TListBoxView::UpdateScrollBar() {
    // The highest value puts the last row at the bottom: 100 rows with 10 visible give a top row
    // of at most 90.
    verticalScrollBar()->setRange(0, std::max(0, FCount - PageRows()));
    verticalScrollBar()->setPageStep(PageRows());
    verticalScrollBar()->setSingleStep(1);
}

// Scrolls no further than needed: with rows 0 to 9 in view, row 12 makes the top row 12 - 10 + 1 =
// 3.
void TListBoxView::ScrollTo(int Row) {
    QScrollBar* Bar = verticalScrollBar();
    if (Row < Bar->value())
        Bar->setValue(Row);
    else if (Row >= Bar->value() + PageRows())
        Bar->setValue(Row - PageRows() + 1);
}

QRect TListBoxView::RowRect(int Row) const {
    return QRect(0, (Row - verticalScrollBar()->value()) * RowHeight(), viewport()->width(), RowHeight());
}

int TListBoxView::RowAt(const QPoint& Point) const {
    const int Row = verticalScrollBar()->value() + Point.y() / RowHeight();
    // Division rounds toward zero, so without the test on y a point just above the viewport would
    // count as the top row.
    return Point.y() >= 0 && Row < FCount ? Row : -1;
}

void TListBoxView::SelectOnly(int Row) {
    FSelected.clear();
    FCurrent = FAnchor = (Row >= 0 && Row < FCount) ? Row : -1;
    if (FCurrent >= 0) {
        FSelected.push_back(FCurrent);
        ScrollTo(FCurrent);
    }
    viewport()->update();
}

bool TListBoxView::IsSelected(int Row) const { return std::binary_search(FSelected.begin(), FSelected.end(), Row); }

void TListBoxView::SetSelected(int Row, bool Value) {
    if (Row < 0 || Row >= FCount) return;
    // Inserting at the lower bound keeps FSelected sorted and free of duplicates, which
    // IsSelected's binary search relies on.
    auto At = std::lower_bound(FSelected.begin(), FSelected.end(), Row);
    const bool Present = At != FSelected.end() && *At == Row;
    if (Value && !Present) {
        if (!FMultiSelect) return SelectOnly(Row);
        FSelected.insert(At, Row);
    } else if (!Value && Present) {
        FSelected.erase(At);
    }
    viewport()->update();
}

void TListBoxView::MoveTo(int Row, Qt::KeyboardModifiers Modifiers, bool ByMouse) {
    // Needs at least one row, as clamp's upper bound must not be below 0; the callers see to that.
    // Keys may pass a row beyond either end.
    Row = std::clamp(Row, 0, FCount - 1);
    if (!FMultiSelect || !(Modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) return SelectOnly(Row);
    // Shift selects the span between anchor and Row and leaves the anchor alone, so the next Shift
    // move extends from the same place. Anchor 5 and Row 2 select 2 to 5, pushed in ascending
    // order to keep FSelected sorted.
    if (Modifiers & Qt::ShiftModifier) {
        if (FAnchor < 0) FAnchor = Row;
        FSelected.clear();
        for (int R = std::min(FAnchor, Row); R <= std::max(FAnchor, Row); ++R) FSelected.push_back(R);
    } else if (ByMouse) {
        FAnchor = Row;
        SetSelected(Row, !IsSelected(Row));
    }
    FCurrent = Row;
    ScrollTo(Row);
    viewport()->update();
}

void TListBoxView::keyPressEvent(QKeyEvent* Event) {
    if (FCount == 0) return QAbstractScrollArea::keyPressEvent(Event);
    const int From = FCurrent;
    int To;
    switch (Event->key()) {
        case Qt::Key_Up:
            To = From < 0 ? 0 : From - 1;
            break;
        case Qt::Key_Down:
            To = From < 0 ? 0 : From + 1;
            break;
        case Qt::Key_PageUp:
            To = std::max(From, 0) - (PageRows() - 1);
            break;
        case Qt::Key_PageDown:
            // One row of overlap remains: with 10 visible rows, Page Down from row 4 goes to 13.
            To = std::max(From, 0) + (PageRows() - 1);
            break;
        case Qt::Key_Home:
            To = 0;
            break;
        case Qt::Key_End:
            To = FCount - 1;
            break;
        case Qt::Key_Space:
            if (From < 0) return;
            if (FMultiSelect && (Event->modifiers() & Qt::ControlModifier))
                SetSelected(From, !IsSelected(From));
            else
                SelectOnly(From);
            if (OnSelect) OnSelect();
            return;
        default:
            return QAbstractScrollArea::keyPressEvent(Event);
    }
    // Kept to see whether anything changed: Up on row 0, when it is already the sole selection,
    // does not call OnSelect.
    const std::vector<int> Before = FSelected;
    MoveTo(To, Event->modifiers(), false);
    if ((FCurrent != From || FSelected != Before) && OnSelect) OnSelect();
}

void TListBoxView::mousePressEvent(QMouseEvent* Event) {
    const int Row = RowAt(Event->position().toPoint());
    if (Event->button() != Qt::LeftButton || Row < 0) return QAbstractScrollArea::mousePressEvent(Event);
    MoveTo(Row, Event->modifiers(), true);
    if (OnSelect) OnSelect();
}

// The second press of a double-click comes as this event.
void TListBoxView::mouseDoubleClickEvent(QMouseEvent* Event) {
    const int Row = RowAt(Event->position().toPoint());
    if (Event->button() != Qt::LeftButton || Row < 0) return QAbstractScrollArea::mouseDoubleClickEvent(Event);
    // The first press has normally made this row current; a second MoveTo would undo the toggle of
    // a Ctrl+click.
    if (Row != FCurrent) {
        MoveTo(Row, Event->modifiers(), true);
        if (OnSelect) OnSelect();
    }
    if (OnDoubleClick) OnDoubleClick();
}

void TListBoxView::scrollContentsBy(int Dx, int Dy) { viewport()->update(); }

void TListBoxView::resizeEvent(QResizeEvent* Event) {
    QAbstractScrollArea::resizeEvent(Event);
    UpdateScrollBar();
}

QString TListBoxView::CutText(int Row) const {
    if (!FSource || Row < 0 || Row >= FCount) return {};
    const std::string Text = FSource->Strings(Row);
    const QString Shown = QString::fromUtf8(Text.data(), qsizetype(Text.size()));
    // In a viewport 100 pixels wide, text of 98 fits after the gap of 2, while text of 99 is cut.
    return TextLeft + fontMetrics().horizontalAdvance(Shown) > viewport()->width() ? Shown : QString();
}

bool TListBoxView::viewportEvent(QEvent* Event) {
    if (Event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(Event);
    const auto* Help = static_cast<QHelpEvent*>(Event);
    const int Row = RowAt(Help->pos());
    const QString Text = CutText(Row);
    if (Text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(Help->globalPos(), Text, viewport(), RowRect(Row));
    return true;
}

void TListBoxView::paintEvent(QPaintEvent* Event) {
    if (!FSource) return;
    QPainter Painter(viewport());
    const int Height = RowHeight();
    // Centres the text in the row: height 17, ascent 12 and descent 4 put the baseline at 12.
    const int Baseline = (Height + fontMetrics().ascent() - fontMetrics().descent()) / 2;
    const int First = verticalScrollBar()->value();
    // Includes a partly visible bottom row: a viewport of 205 with rows of 20 paints First to
    // First + 10, eleven rows.
    const int Last = std::min(FCount - 1, First + viewport()->height() / Height);
    for (int Row = First; Row <= Last; ++Row) {
        const QRect Rect = RowRect(Row);
        const bool Selected = IsSelected(Row);
        if (Selected) Painter.fillRect(Rect, palette().brush(QPalette::Highlight));
        Painter.setPen(palette().color(Selected ? QPalette::HighlightedText : QPalette::Text));
        const std::string Text = FSource->Strings(Row);
        // The plain form of drawText: no layout, which a row of one line does not need.
        Painter.drawText(QPoint(Rect.left() + TextLeft, Rect.top() + Baseline),
                         QString::fromUtf8(Text.data(), qsizetype(Text.size())));
        if (Row == FCurrent && hasFocus()) {
            Painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
            // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
            // height, hence the -1.
            Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
        }
    }
}
