#pragma once
// Small conversations with the IDE that take more than one service call.
// Each routine asks the IDE's services object afresh on every call and keeps
// no state; a returned reference belongs to the caller.

#include "ide/ToolsAPI.h"
#include "platform/rtl/Classes.h"

#include <string>

// The IDE's top edit buffer, when there is a current module; none otherwise.
PLATFORM_API InterfacePtr<IOTAEditor> GetCurrentEditor();
PLATFORM_API InterfacePtr<IOTASourceEditor> GetCurrentSourceEditor();
// The buffer's whole text, read in blocks of 4096 characters.
PLATFORM_API std::string ReadEditorText(const InterfacePtr<IOTAEditReader>& Reader);
// Opens the file unless it is open already and brings its source editor to the
// front; silent when the IDE cannot open it.
PLATFORM_API void OpenFileInEditor(const std::string& FileName);
// Appends the file names of the module's editors to List.
PLATFORM_API void GetModuleFileNames(const InterfacePtr<IOTAModule>& Module, TStrings& List);
// Safe to call from the scan thread.
PLATFORM_API InterfacePtr<IOTAProjectGroup> GetProjectGroup();
// None also when the project group fails to answer.
PLATFORM_API InterfacePtr<IOTAProject> GetActiveProject();
// Module must not be none (assertion failure naming uIDEHelpers).
PLATFORM_API InterfacePtr<IOTASourceEditor> GetModuleSourceEditor(const InterfacePtr<IOTAModule>& Module);
PLATFORM_API void WriteToolMessage(const std::string& FileName, const std::string& MessageStr,
                                   const std::string& PrefixStr, int LineNumber, int ColumnNumber);
// The first item equal to Text ignoring the case of A to Z, or -1.
PLATFORM_API int IndexOfText(const std::string& Text, const TStrings& List);
