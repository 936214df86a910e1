/*
 * Shows the tool messages as a flat list of rows and builds all rows anew each time the model
 * calls the observer. Rows stand in the order of the model's messages, so a row's index leads back
 * to its message when the menu asks for offers. The place to open travels in data roles of the
 * first column, apart from the shown text, and activation reads it from there. Keyboard shortcuts
 * become a context menu event, so mouse and keys share one path.
 */
#include "host/ui/MessageView.h"

#include "host/model/MessageView.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace {
QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

enum Column { ColPrefix, ColFile, ColLine, ColColumn, ColMessage };
constexpr int FileNameRole = Qt::UserRole;
constexpr int LineRole = Qt::UserRole + 1;
constexpr int ColumnRole = Qt::UserRole + 2;

// Zero and below give a blank cell: 12 shows as "12", 0 as nothing. The roles keep the raw number.
QString Number(int Value) { return Value > 0 ? QString::number(Value) : QString(); }
}  // namespace

MessageView::MessageView(TMessageView& Messages, QWidget* Parent) : QTreeWidget(Parent), FMessages(Messages) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setHeaderLabels({tr("Tool"), tr("File"), tr("Line"), tr("Column"), tr("Message")});
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::itemActivated, this, &MessageView::ItemActivated);
    // The callback holds this, so the destructor must remove it by the kept id. FMessages is a
    // reference and has to outlive the view.
    FObserver = FMessages.AddObserver([this] { ShowMessages(); });
    ShowMessages();
}

MessageView::~MessageView() { FMessages.RemoveObserver(FObserver); }

void MessageView::ShowMessages() {
    clear();
    QList<QTreeWidgetItem*> rows;
    for (const TToolMessage& message : FMessages.Messages()) {
        QString fileName = Q(message.FileName);
        auto* row = new QTreeWidgetItem({Q(message.Prefix), QFileInfo(fileName).fileName(), Number(message.Line),
                                         Number(message.Column), Q(message.Message)});
        row->setToolTip(ColFile, fileName);
        row->setData(0, FileNameRole, fileName);
        row->setData(0, LineRole, message.Line);
        row->setData(0, ColumnRole, message.Column);
        rows.append(row);
    }
    addTopLevelItems(rows);
    for (int column : {ColPrefix, ColFile, ColLine, ColColumn}) resizeColumnToContents(column);
    if (!rows.isEmpty()) scrollToItem(rows.last());
}

void MessageView::ItemActivated(QTreeWidgetItem* Item) {
    QString fileName = Item->data(0, FileNameRole).toString();
    if (fileName.isEmpty()) return;
    emit OpenRequested(fileName, Item->data(0, LineRole).toInt(), Item->data(0, ColumnRole).toInt());
}

void MessageView::contextMenuEvent(QContextMenuEvent* Event) {
    // Offers are made for the current row, so a mouse click first makes the row under it current.
    // A click on empty space keeps the old one.
    if (Event->reason() != QContextMenuEvent::Keyboard)
        if (QTreeWidgetItem* Row = itemAt(Event->pos())) setCurrentItem(Row);
    QMenu menu;
    AddOffers(menu);
    menu.addAction(tr("&Clear Messages"), this, [this] { FMessages.Clear(); })->setEnabled(topLevelItemCount() > 0);
    menu.exec(Event->globalPos());
}

void MessageView::AddOffers(QMenu& Menu) {
    QTreeWidgetItem* Row = currentItem();
    const int Index = Row ? indexOfTopLevelItem(Row) : -1;
    const std::vector<TToolMessage> Lines = FMessages.Messages();
    // Index is -1 without a current row, and is tested before the cast to size_t, which would turn
    // it into a huge number.
    if (Index < 0 || size_t(Index) >= Lines.size()) return;
    std::vector<TMessageOffer> Offers = FMessages.OffersFor(Lines[size_t(Index)]);
    // Choose moves into the action, because Offers is gone by the time the menu runs.
    for (TMessageOffer& Offer : Offers)
        Menu.addAction(Q(Offer.Caption), this, [Choose = std::move(Offer.Choose)] { Choose(); });
    if (!Offers.empty()) Menu.addSeparator();
}

void MessageView::keyPressEvent(QKeyEvent* Event) {
    // Ctrl+. as in the editors that offer fixes, the menu key and Shift+F10 as for any context menu.
    const bool Offers = (Event->key() == Qt::Key_Period && Event->modifiers() == Qt::ControlModifier) ||
                        (Event->key() == Qt::Key_F10 && Event->modifiers() == Qt::ShiftModifier);
    if (!Offers) return QTreeWidget::keyPressEvent(Event);
    QTreeWidgetItem* Row = currentItem();
    const QPoint At = Row ? visualItemRect(Row).bottomLeft() : QPoint(0, 0);
    // At is in viewport coordinates, just under the current row. The Keyboard reason stops the
    // handler from picking another row by position.
    QContextMenuEvent Menu(QContextMenuEvent::Keyboard, At, viewport()->mapToGlobal(At));
    contextMenuEvent(&Menu);
}
