/*
 * Changes the list under FLock but notifies observers after releasing it, so that an observer can
 * call Messages without a deadlock.
 */
#include "host/model/MessageView.h"

void TMessageView::Add(TToolMessage Message) {
    {
        std::lock_guard Lock(FLock);
        FMessages.push_back(std::move(Message));
    }
    FObservers.Notify();
}

void TMessageView::Clear() {
    {
        std::lock_guard Lock(FLock);
        FMessages.clear();
    }
    FObservers.Notify();
}

std::vector<TToolMessage> TMessageView::Messages() const {
    std::lock_guard Lock(FLock);
    return FMessages;
}
