#pragma once
// The message view's lines, as tools write them.

#include "host/model/Observers.h"
#include "ide/ToolsAPI.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct TToolMessage {
    std::string FileName;
    std::string Message;
    std::string Prefix;
    int Line = 0;
    int Column = 0;  // 1-based; 0 for none
    // The project file whose compile said it; empty for the lines of other tools.
    std::string Project;
};

class TMessageView {
public:
    // Observers run on the thread that changed the view (the main thread).
    void Add(TToolMessage Message);
    // All of them as one change: the observers are told once.
    void Add(std::vector<TToolMessage> Messages);
    void Clear();
    // A project's lines go when it closes, and follow it to a new name.
    void RemoveProject(const std::string& ProjectFile);
    void ProjectRenamed(const std::string& OldFileName, const std::string& NewFileName);
    std::vector<TToolMessage> Messages() const;
    int AddObserver(std::function<void()> Observer) { return FObservers.Add(std::move(Observer)); }
    void RemoveObserver(int Id) { FObservers.Remove(Id); }

    // What the experts offer for a line, in the order they registered. Main thread.
    int AddOfferProvider(InterfacePtr<IOTAMessageOfferProvider> Provider);
    void RemoveOfferProvider(int Index);
    std::vector<TMessageOffer> OffersFor(const TToolMessage& Message) const;

private:
    std::map<int, InterfacePtr<IOTAMessageOfferProvider>> FProviders;
    int FNextProvider = 0;
    mutable std::mutex FLock;
    std::vector<TToolMessage> FMessages;
    TObserverList<> FObservers;
};
