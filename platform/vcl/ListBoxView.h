#pragma once
// The list box's window: uniform rows over a TListSource, laid out by
// arithmetic, so that a list of a million names shows at once and only the
// visible rows are ever asked for. Extended selection as in a file list:
// click, Ctrl+click, Shift+click, the arrow keys, Page Up, Page Down, Home, End.
#include "platform/rtl/Platform.h"

#include <QAbstractScrollArea>

#include <functional>
#include <string>
#include <vector>

// What a list box shows: a count and the text of each item.
class PLATFORM_API TListSource {
public:
    virtual ~TListSource() = default;
    virtual int Count() const = 0;
    virtual std::string Strings(int Index) const = 0;
    // The first item that begins with Text, ignoring the case of a to z; -1
    // when none does. The default looks at every item in turn.
    virtual int IndexOfPrefix(const std::string& Text) const;
};

class PLATFORM_API TListBoxView : public QAbstractScrollArea {
public:
    explicit TListBoxView(QWidget* Parent = nullptr);

    // Shows Source (none: nothing) from the top, with nothing selected and no
    // current row. The source must not change until the next Reset.
    void Reset(const TListSource* Source);
    // The source grew at its end; the selection stays.
    void Grown();
    int Count() const { return FCount; }

    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value) { FMultiSelect = Value; }
    int CurrentRow() const { return FCurrent; }
    // Makes Row current and the only one selected, scrolled into view.
    void SelectOnly(int Row);
    bool IsSelected(int Row) const;
    void SetSelected(int Row, bool Value);
    // In list order.
    const std::vector<int>& SelectedRows() const { return FSelected; }
    QRect RowRect(int Row) const;  // in the viewport
    int RowAt(const QPoint& Point) const;
    // The text of Row when it is cut at the list's right edge; empty otherwise.
    QString CutText(int Row) const;

    // The user changed the selection or the current row, by mouse or keys.
    std::function<void()> OnSelect;
    std::function<void()> OnDoubleClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;
    // A row too long for the list shows its whole text as a tip.
    bool viewportEvent(QEvent* Event) override;

private:
    int RowHeight() const;
    int PageRows() const;
    void UpdateScrollBar();
    void ScrollTo(int Row);
    // Where a click or a navigation key lands: Shift extends from the anchor,
    // Ctrl toggles (a click) or only moves (a key).
    void MoveTo(int Row, Qt::KeyboardModifiers Modifiers, bool ByMouse);

    const TListSource* FSource = nullptr;
    int FCount = 0;
    int FCurrent = -1;
    int FAnchor = -1;
    std::vector<int> FSelected;  // sorted
    bool FMultiSelect = true;
};
