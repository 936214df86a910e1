#pragma once
// View | Messages: the lines tools write to the message view.
//
// Each line shows its prefix, file, line, column and message; a double-click
// asks for the file to be opened at that place. The context menu, and Ctrl+. or
// Shift+F10, show first what the experts offer for the current line.

#include <QTreeWidget>

class QMenu;
class TMessageView;

class MessageView : public QTreeWidget {
    Q_OBJECT
public:
    explicit MessageView(TMessageView& Messages, QWidget* Parent = nullptr);
    ~MessageView() override;

signals:
    // Line and Column are 1-based; 0 when the message names none.
    void OpenRequested(const QString& FileName, int Line, int Column);

protected:
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void ShowMessages();
    void AddOffers(QMenu& Menu);
    void ItemActivated(QTreeWidgetItem* Item);

    TMessageView& FMessages;
    int FObserver = 0;
};
