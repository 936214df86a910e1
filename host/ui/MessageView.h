#pragma once
// View | Messages: the lines tools write to the message view.
//
// Each line shows its prefix, file, line, column and message; a double-click
// asks for the file to be opened at that place.

#include <QTreeWidget>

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

private:
    void ShowMessages();
    void ItemActivated(QTreeWidgetItem* Item);

    TMessageView& FMessages;
    int FObserver = 0;
};
