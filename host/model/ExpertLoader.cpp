/*
 * Loads expert modules and keeps one entry for each attempt, failed ones with their reason. Load
 * maps the module, finds its entry point and runs it; only when that succeeds is the terminate
 * procedure stored and the entry marked as loaded. Unload goes by that mark.
 */
#include "host/model/ExpertLoader.h"

#include "platform/rtl/SysUtils.h"

#include <dlfcn.h>

#include <exception>
#include <utility>

bool TExpertLoader::Fail(TEntry& Entry, std::string Error) {
    Entry.Info.Error = std::move(Error);
    return false;
}

bool TExpertLoader::Load(const std::string& FileName, IBorlandIDEServices* Services, TWizardRegisterProc RegisterProc) {
    bool LoadedAlready = false;
    // Only a loaded entry blocks the name, so a module that failed before can be tried again.
    for (const TEntry& Entry : FEntries) LoadedAlready |= Entry.Info.FileName == FileName && Entry.Info.Loaded;
    TEntry& Entry = FEntries.emplace_back();
    Entry.Info.FileName = FileName;
    if (LoadedAlready) return Fail(Entry, Format("Expert \"%s\" is loaded already", {FileName}));

    // RTLD_NOW makes an unresolved symbol fail here, with a reason to report, and not at a later
    // call into the expert. RTLD_LOCAL keeps the module's symbols out of the lookup for modules
    // loaded afterwards.
    void* Handle = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!Handle) return Fail(Entry, Format("Cannot load expert \"%s\": %s", {FileName, dlerror()}));
    auto Init = reinterpret_cast<TWizardInitProc>(dlsym(Handle, WizardEntryPoint));
    if (!Init) return Fail(Entry, Format("Expert \"%s\" has no entry point %s", {FileName, WizardEntryPoint}));

    TWizardTerminateProc Terminate = nullptr;
    try {
        if (!Init(Services, RegisterProc, Terminate))
            return Fail(Entry, Format("The entry point of expert \"%s\" failed", {FileName}));
    } catch (const std::exception& E) {
        return Fail(Entry, E.what());
    } catch (...) {
        return Fail(Entry, Format("The entry point of expert \"%s\" raised an unknown exception", {FileName}));
    }
    Entry.Terminate = Terminate;
    Entry.Info.Loaded = true;
    return true;
}

void TExpertLoader::Unload() {
    for (auto Entry = FEntries.rbegin(); Entry != FEntries.rend(); ++Entry) {
        if (!Entry->Info.Loaded) continue;
        // Cleared before the call, so a second Unload does not terminate the expert again.
        Entry->Info.Loaded = false;
        TWizardTerminateProc Terminate = std::exchange(Entry->Terminate, nullptr);
        try {
            if (Terminate) Terminate();
        } catch (const std::exception& E) {
            // The text of a standard exception is kept and the loop goes on, so one failing expert
            // does not keep the others from being terminated.
            Entry->Info.Error = E.what();
        }
    }
}

std::vector<TExpertModule> TExpertLoader::Modules() const {
    std::vector<TExpertModule> Result;
    for (const TEntry& Entry : FEntries) Result.push_back(Entry.Info);
    return Result;
}
