#include "host/model/MessageView.h"

#include <iterator>

void TMessageView::Add(TToolMessage Message) {
    {
        std::lock_guard Lock(FLock);
        FMessages.push_back(std::move(Message));
    }
    FObservers.Notify();
}

void TMessageView::Add(std::vector<TToolMessage> Messages) {
    if (Messages.empty()) return;
    {
        std::lock_guard Lock(FLock);
        FMessages.insert(FMessages.end(), std::make_move_iterator(Messages.begin()),
                         std::make_move_iterator(Messages.end()));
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
