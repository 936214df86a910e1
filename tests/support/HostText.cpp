/*
 * Turns the state of the host IDE into plain strings, the text of an open module and the lines of
 * the message view, for tests to compare.
 */
#include "tests/support/HostText.h"

#include "host/model/Module.h"
#include "ide/uIDEHelpers.h"

std::string BufferText(THostIDE& IDE, const std::string& FileName) {
    InterfacePtr<TModule> Module = IDE.FindOpenModule(FileName);
    // The marker tells a module that is not open from an empty one.
    if (!Module) return "(not open)";
    return ReadEditorText(GetModuleSourceEditor(InterfacePtr<IOTAModule>(Module.get()))->CreateReader());
}

std::vector<std::string> MessageLines(THostIDE& IDE) {
    std::vector<std::string> Lines;
    for (const TToolMessage& M : IDE.MessageView().Messages())
        Lines.push_back(M.FileName + " | " + M.Message + " | " + M.Prefix + " | " + std::to_string(M.Line) + " | " +
                        std::to_string(M.Column));
    return Lines;
}
