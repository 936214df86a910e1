/*
 * Waits in Synchronize for the box, so the lambda may capture locals by reference.
 */
#include "platform/win/MessageBox.h"

#include "platform/rtl/Classes.h"
#include "platform/vcl/Application.h"

int OwnerlessMessageBox(const std::string& Text, const std::string& Caption, int Flags) {
    // Remains the answer when there is no Application.
    int Answer = DefaultMessageBoxAnswer(Flags);
    TThread::Synchronize([&] {
        if (Application) Answer = Application->MessageBox(Text, Caption, Flags);
    });
    return Answer;
}
