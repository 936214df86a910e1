/*
 * Gives the host's tests a throwaway disk, a registry file of their own and a user with prepared
 * answers, each set up in a constructor and undone in the destructor. The registry file lies in a
 * temporary folder that is a member, so the folder goes only after the environment variable is put
 * back. The scripted user hooks into the shared Application and clears the hooks at its end, so
 * two of them must not overlap.
 */
#include "tests/host/HostTestSupport.h"

#include "platform/vcl/Application.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TTempDir::TTempDir() {
    std::string Template = (std::filesystem::temp_directory_path() / "tolvane-host-XXXXXX").string();
    // mkdtemp writes the unique name over the X's, which is why it gets the string's own buffer.
    if (!mkdtemp(Template.data())) throw std::runtime_error("mkdtemp failed");
    FDir = Template;
}

TTempDir::~TTempDir() {
    std::error_code Error;
    // With an error code remove_all reports failure without throwing, as a destructor needs.
    std::filesystem::remove_all(FDir, Error);
}

std::string TTempDir::Write(const std::string& Name, const std::string& Content) const {
    std::filesystem::path File = Path(Name);
    std::filesystem::create_directories(File.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // return.
    std::ofstream(File, std::ios::binary) << Content;
    return File.string();
}

std::string TTempDir::Read(const std::string& Name) const {
    std::ifstream In(Path(Name), std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
}

bool TTempDir::Exists(const std::string& Name) const { return std::filesystem::exists(Path(Name)); }

TPrivateRegistry::TPrivateRegistry() {
    if (const char* Previous = std::getenv("TOLVANE_IDE_REGISTRY")) FPrevious = Previous;
    setenv("TOLVANE_IDE_REGISTRY", FDir.Path("registry.reg").c_str(), 1);
}

TPrivateRegistry::~TPrivateRegistry() {
    // A variable that was not set is removed again, not left empty.
    if (FPrevious) {
        setenv("TOLVANE_IDE_REGISTRY", FPrevious->c_str(), 1);
    } else {
        unsetenv("TOLVANE_IDE_REGISTRY");
    }
}

TScriptedUser::TScriptedUser() {
    Application->OnPromptForFileName = [this](std::string& FileName, const std::string& Title, bool) {
        Prompts.push_back(Title);
        if (FileNames.empty() || !FileNames.front()) {
            if (!FileNames.empty()) FileNames.pop_front();
            return false;
        }
        FileName = *FileNames.front();
        FileNames.pop_front();
        return true;
    };
    Application->OnMessageBox = [this](const std::string& Text, const std::string&, int Flags) {
        Questions.push_back(Text);
        if (Answers.empty()) return DefaultMessageBoxAnswer(Flags);
        int Answer = Answers.front();
        Answers.pop_front();
        return Answer;
    };
    Application->OnException = [this](const std::exception& E) { Exceptions.push_back(E.what()); };
}

TScriptedUser::~TScriptedUser() {
    Application->OnPromptForFileName = nullptr;
    Application->OnMessageBox = nullptr;
    Application->OnException = nullptr;
}
