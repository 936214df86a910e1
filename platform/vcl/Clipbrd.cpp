/*
 * Each call looks for the system clipboard afresh, so text kept in FText is not carried over when
 * a GUI application appears later.
 */
#include "platform/vcl/Clipbrd.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
QClipboard* SystemClipboard() {
    // The cast gives null both without an application and for a console-only one.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
}  // namespace

std::string TClipboard::AsText() const {
    if (QClipboard* System = SystemClipboard()) return System->text().toStdString();
    return FText;
}

void TClipboard::SetAsText(const std::string& Value) {
    if (QClipboard* System = SystemClipboard()) return System->setText(QString::fromStdString(Value));
    FText = Value;
}

TClipboard* Clipboard() {
    static TClipboard Instance;
    return &Instance;
}
