#pragma once
// A list of observers, removed again by the id that adding one answers. An
// observer may add or remove observers while it is told.

#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class TObserverList {
public:
    using TObserver = std::function<void(Args...)>;

    int Add(TObserver Observer) {
        FObservers.emplace_back(FNextId, std::move(Observer));
        return FNextId++;
    }
    void Remove(int Id) {
        std::erase_if(FObservers, [Id](const auto& Entry) { return Entry.first == Id; });
    }
    void Notify(Args... Arguments) const {
        for (auto Observers = FObservers; auto& Entry : Observers) Entry.second(Arguments...);
    }

private:
    std::vector<std::pair<int, TObserver>> FObservers;
    int FNextId = 1;
};
