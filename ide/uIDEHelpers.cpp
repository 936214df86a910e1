/*
 * Wraps the tools interface in free functions that find the current editor, project group and
 * source editors, read editor text and post messages. Services are asked for through IDEService on
 * each call, so nothing is cached here. GetCurrentEditor, GetProjectGroup and GetActiveProject
 * give an empty pointer when a service is absent, whereas OpenFileInEditor requires the module and
 * action services to exist.
 */
#include "ide/uIDEHelpers.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

InterfacePtr<IOTAEditor> GetCurrentEditor() {
    InterfacePtr<IOTAModuleServices> moduleServices = IDEService<IOTAModuleServices>();
    // Without a current module the answer is none, whatever buffer the editor services would
    // report.
    if (!moduleServices || !moduleServices->CurrentModule()) return nullptr;
    InterfacePtr<IOTAEditorServices> editorServices = IDEService<IOTAEditorServices>();
    if (!editorServices) return nullptr;
    return InterfacePtr<IOTAEditor>(editorServices->TopBuffer());
}

InterfacePtr<IOTASourceEditor> GetCurrentSourceEditor() { return Supports<IOTASourceEditor>(GetCurrentEditor()); }

std::string ReadEditorText(const InterfacePtr<IOTAEditReader>& Reader) {
    constexpr int BlockSize = 4096;
    std::string text;
    char buffer[BlockSize];
    int position = 0;
    for (;;) {
        // A block that is not full marks the end of the text. 10000 characters arrive as 4096,
        // 4096 and 1808; exactly 8192 take a third read that returns 0.
        int read = Reader->GetText(position, buffer, BlockSize);
        if (read > 0) text.append(buffer, size_t(std::min(read, BlockSize)));
        if (read < BlockSize) break;
        position += read;
    }
    return text;
}

void OpenFileInEditor(const std::string& FileName) {
    InterfacePtr<IOTAModuleServices> moduleServices = IDEService<IOTAModuleServices>();
    InterfacePtr<IOTAModule> module = moduleServices->FindModule(FileName);
    if (!module) {
        InterfacePtr<IOTAActionServices> actionServices = IDEService<IOTAActionServices>();
        if (!actionServices->OpenFile(FileName)) return;
        // OpenFile reports only success or failure, so the module has to be looked up again by
        // name.
        module = moduleServices->FindModule(FileName);
        if (!module) return;
    }
    if (InterfacePtr<IOTASourceEditor> editor = GetModuleSourceEditor(module)) editor->Show();
}

void GetModuleFileNames(const InterfacePtr<IOTAModule>& Module, TStrings& List) {
    // Appends to List without clearing it, and needs an editor behind each index.
    for (int i = 0; i < Module->GetModuleFileCount(); ++i) List.Add(Module->GetModuleFileEditor(i)->GetFileName());
}

InterfacePtr<IOTAProjectGroup> GetProjectGroup() {
    InterfacePtr<IOTAModuleServices> moduleServices = IDEService<IOTAModuleServices>();
    if (!moduleServices) return nullptr;
    // The group is itself an entry in the module list, recognised by its interface; the first one
    // found is used.
    for (int i = 0; i < moduleServices->GetModuleCount(); ++i)
        if (auto group = Supports<IOTAProjectGroup>(moduleServices->GetModule(i))) return group;
    return nullptr;
}

InterfacePtr<IOTAProject> GetActiveProject() {
    InterfacePtr<IOTAProjectGroup> group = GetProjectGroup();
    if (!group) return nullptr;
    try {
        return group->GetActiveProject();
    } catch (...) {
        // A group that cannot tell its active project has none for us.
        return nullptr;
    }
}

// Module must not be empty. The first file editor that offers the source interface wins, and a
// module without one gives none.
InterfacePtr<IOTASourceEditor> GetModuleSourceEditor(const InterfacePtr<IOTAModule>& Module) {
    Assert(bool(Module), "uIDEHelpers");
    for (int i = 0; i < Module->GetModuleFileCount(); ++i)
        if (auto editor = Supports<IOTASourceEditor>(Module->GetModuleFileEditor(i))) return editor;
    return nullptr;
}

void WriteToolMessage(const std::string& FileName, const std::string& MessageStr, const std::string& PrefixStr,
                      int LineNumber, int ColumnNumber) {
    // With no message service the message is dropped silently.
    if (InterfacePtr<IOTAMessageServices> messages = IDEService<IOTAMessageServices>())
        messages->AddToolMessage(FileName, MessageStr, PrefixStr, LineNumber, ColumnNumber);
}

// Ignores case through SameText and returns the first match, or -1 when there is none.
int IndexOfText(const std::string& Text, const TStrings& List) {
    for (int i = 0; i < List.Count(); ++i)
        if (SameText(List[i], Text)) return i;
    return -1;
}
