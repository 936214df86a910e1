/*
 * Keeps the tools' message lines in one list and, apart from it, a map of providers asked for
 * offers on a line. Adding and removing lines hold FLock only while the list is touched and notify
 * the observers after its release. The order matters: an observer that calls Messages() takes the
 * same lock, which is not recursive.
 */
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
    // An empty batch changes nothing, so the observers are not told.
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

void TMessageView::RemoveProject(const std::string& ProjectFile) {
    if (ProjectFile.empty()) return;
    size_t Removed = 0;
    {
        std::lock_guard Lock(FLock);
        Removed = std::erase_if(FMessages, [&](const TToolMessage& Each) { return Each.Project == ProjectFile; });
    }
    if (Removed) FObservers.Notify();
}

void TMessageView::ProjectRenamed(const std::string& OldFileName, const std::string& NewFileName) {
    if (OldFileName.empty()) return;
    std::lock_guard Lock(FLock);
    // RemoveProject matches on this field, so the lines must bear the new name to be found when
    // the project closes.
    for (TToolMessage& Each : FMessages)
        if (Each.Project == OldFileName) Each.Project = NewFileName;
}

std::vector<TToolMessage> TMessageView::Messages() const {
    std::lock_guard Lock(FLock);
    return FMessages;
}

int TMessageView::AddOfferProvider(InterfacePtr<IOTAMessageOfferProvider> Provider) {
    // Ids only rise and the map is sorted by them, so OffersFor asks the providers in the order of
    // registration.
    FProviders.emplace(FNextProvider, std::move(Provider));
    return FNextProvider++;
}

void TMessageView::RemoveOfferProvider(int Index) { FProviders.erase(Index); }

std::vector<TMessageOffer> TMessageView::OffersFor(const TToolMessage& Message) const {
    std::vector<TMessageOffer> Offers;
    // A copy: a provider may go while it is asked.
    const auto Providers = FProviders;
    for (const auto& [Index, Provider] : Providers)
        for (TMessageOffer& Offer :
             Provider->GetOffers(Message.FileName, Message.Line, Message.Column, Message.Message))
            Offers.push_back(std::move(Offer));
    return Offers;
}
