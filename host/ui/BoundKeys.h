#pragma once
// The keys that key bindings registered, live anywhere in one window: each
// runs what it is bound to through the IDE, also where an editor would take
// the key for itself (Ctrl+U deletes a line in some key maps).

#include <QKeyCombination>
#include <QObject>
#include <QString>

#include <vector>

class QShortcut;
class QWidget;
class THostIDE;
class TMenuItem;

class BoundKeys : public QObject {
    Q_OBJECT
public:
    BoundKeys(THostIDE& Host, QWidget* Window);
    ~BoundKeys() override;

    // Listens for the keys bound now; call after experts came or went.
    void Rebuild();
    const std::vector<QShortcut*>& Shortcuts() const { return FShortcuts; }
    // The key bound to run the item ("Ctrl+U"), empty when there is none.
    QString KeyText(TMenuItem* Item) const;

signals:
    // A bound key ran what it is bound to.
    void Pressed();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool IsBound(QKeyCombination Keys) const;

    THostIDE& FHost;
    QWidget* FWindow;
    std::vector<QShortcut*> FShortcuts;
};
