#pragma once
// The IDE's tools interface: the services an expert asks the IDE for, and the
// module, project and editor objects they hand out. Experts see the IDE only
// through these classes; the host IDE implements them.
//
// Interfaces are abstract classes deriving virtually from IInterface and are
// reference counted: hold them in an InterfacePtr, ask for another interface
// of the same object with Supports.

#include "compiler/UnitSearch.h"
#include "platform/rtl/Platform.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TCustomActionList;
class TMainMenu;
class TBitmap;
class TCustomImageList;
using TColor = int32_t;
using TShortCut = uint16_t;

// --- Reference counting ------------------------------------------------------

class PLATFORM_API IInterface {
public:
    virtual int _AddRef() = 0;
    // Frees the object when the last reference goes.
    virtual int _Release() = 0;

protected:
    virtual ~IInterface() = default;
};

// An owning interface reference: adds a reference when it takes a pointer and
// releases it when it goes.
template <class T>
class InterfacePtr {
public:
    InterfacePtr() = default;
    InterfacePtr(std::nullptr_t) {}
    InterfacePtr(T* p) : FPtr(p) {
        if (FPtr) FPtr->_AddRef();
    }
    InterfacePtr(const InterfacePtr& other) : InterfacePtr(other.FPtr) {}
    InterfacePtr(InterfacePtr&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    InterfacePtr(const InterfacePtr<U>& other) : InterfacePtr(static_cast<T*>(other.get())) {}
    ~InterfacePtr() { reset(); }

    InterfacePtr& operator=(InterfacePtr other) noexcept {
        std::swap(FPtr, other.FPtr);
        return *this;
    }

    void reset() {
        if (T* p = std::exchange(FPtr, nullptr)) p->_Release();
    }
    T* get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    T& operator*() const { return *FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }
    friend bool operator==(const InterfacePtr& a, const InterfacePtr& b) { return a.FPtr == b.FPtr; }

private:
    T* FPtr = nullptr;
};

// The interface I of the object behind obj, or none.
template <class I, class U>
InterfacePtr<I> Supports(U* obj) {
    return InterfacePtr<I>(obj ? dynamic_cast<I*>(obj) : nullptr);
}
template <class I, class U>
InterfacePtr<I> Supports(const InterfacePtr<U>& obj) {
    return Supports<I>(obj.get());
}
template <class I, class U>
bool Supports(const InterfacePtr<U>& obj, InterfacePtr<I>& out) {
    out = Supports<I>(obj.get());
    return bool(out);
}

// The reference count behind every interface object of the IDE and of experts.
// A new object has no reference; the first InterfacePtr to it takes one.
class PLATFORM_API TInterfacedObject : public virtual IInterface {
public:
    int _AddRef() override { return ++FRefCount; }
    int _Release() override {
        int count = --FRefCount;
        if (count == 0) delete this;
        return count;
    }
    int RefCount() const { return FRefCount; }

protected:
    ~TInterfacedObject() override = default;

private:
    std::atomic<int> FRefCount{0};
};

// --- Notifiers and wizards ------------------------------------------------------

class PLATFORM_API IOTANotifier : public virtual IInterface {
public:
    virtual void AfterSave() = 0;
    virtual void BeforeSave() = 0;
    virtual void Destroyed() = 0;
    virtual void Modified() = 0;
};

// Base of notifier implementations: the four notifications do nothing.
class PLATFORM_API TNotifierObject : public TInterfacedObject, public virtual IOTANotifier {
public:
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
};

enum TWizardStateFlag : uint8_t { wsEnabled = 1, wsChecked = 2 };
using TWizardState = uint8_t;  // a set of TWizardStateFlag

class PLATFORM_API IOTAWizard : public virtual IOTANotifier {
public:
    virtual std::string GetIDString() = 0;
    virtual std::string GetName() = 0;
    virtual TWizardState GetState() = 0;
    virtual void Execute() = 0;
};

class PLATFORM_API IOTAWizardServices : public virtual IInterface {
public:
    // The index that RemoveWizard takes; -1 when the wizard was refused.
    virtual int AddWizard(const InterfacePtr<IOTAWizard>& Wizard) = 0;
    virtual void RemoveWizard(int Index) = 0;
};

// --- Editors -----------------------------------------------------------------

class IOTAModule;

// 1-based column and line of an editor position.
struct TOTAEditPos {
    int Col = 1;
    int Line = 1;
};

// 0-based character index in a 1-based line.
struct TOTACharPos {
    int CharIndex = 0;
    int Line = 1;
};

class PLATFORM_API IOTAEditReader : public virtual IInterface {
public:
    // Copies up to Count characters from the buffer's text at Position; returns
    // how many it copied (0 at the end of the text).
    virtual int GetText(int Position, char* Buffer, int Count) = 0;
};

// Moves forward only. Positions are 0-based offsets into the text as it was
// when the writer was created; everything one writer changes is one undo step.
class PLATFORM_API IOTAEditWriter : public virtual IInterface {
public:
    virtual void CopyTo(int Pos) = 0;
    virtual void DeleteTo(int Pos) = 0;
    virtual void Insert(const char* Text) = 0;
    // Where the writer stands in the new text.
    virtual TOTACharPos CurrentPos() = 0;
    virtual int GetCurrentPos() = 0;
};

class PLATFORM_API IOTAEditor : public virtual IOTANotifier {
public:
    virtual std::string GetFileName() = 0;
    virtual bool GetModified() = 0;
    virtual InterfacePtr<IOTAModule> GetModule() = 0;
    // Brings the editor to the front.
    virtual void Show() = 0;
};

class IOTAEditView;

class PLATFORM_API IOTASourceEditor : public virtual IOTAEditor {
public:
    virtual InterfacePtr<IOTAEditReader> CreateReader() = 0;
    virtual InterfacePtr<IOTAEditWriter> CreateUndoableWriter() = 0;
};

class PLATFORM_API IOTABufferOptions : public virtual IInterface {
public:
    virtual int GetRightMargin() = 0;
    virtual void SetRightMargin(int Value) = 0;
};

class PLATFORM_API IOTAEditBuffer : public virtual IOTASourceEditor {
public:
    virtual InterfacePtr<IOTAEditView> GetTopView() = 0;
    virtual InterfacePtr<IOTABufferOptions> GetBufferOptions() = 0;
};

class PLATFORM_API IOTAEditView : public virtual IInterface {
public:
    virtual InterfacePtr<IOTAEditBuffer> GetBuffer() = 0;
    virtual TOTAEditPos GetCursorPos() = 0;
    virtual void SetCursorPos(const TOTAEditPos& Pos) = 0;
    // EdPosToCharPos true: EditPos -> CharPos; false: the reverse.
    virtual void ConvertPos(bool EdPosToCharPos, TOTAEditPos& EditPos, TOTACharPos& CharPos) = 0;
    // A character position as a 0-based offset into the buffer's text, and back.
    virtual int CharPosToPos(const TOTACharPos& CharPos) = 0;
    virtual TOTACharPos PosToCharPos(int Pos) = 0;
};

class PLATFORM_API IOTAEditorServices : public virtual IInterface {
public:
    // The buffer of the front editor, or none.
    virtual InterfacePtr<IOTAEditBuffer> TopBuffer() = 0;
    virtual InterfacePtr<IOTAEditView> TopView() = 0;
};

// --- Modules and projects ----------------------------------------------------------

class PLATFORM_API IOTAOptions : public virtual IInterface {
public:
    // The option's value as text; empty when the option is not set.
    virtual std::string GetOptionValue(const std::string& Name) = 0;
    virtual void SetOptionValue(const std::string& Name, const std::string& Value) = 0;
};

class PLATFORM_API IOTAEnvironmentOptions : public virtual IOTAOptions {};
class PLATFORM_API IOTAProjectOptions : public virtual IOTAOptions {};

class PLATFORM_API IOTAModule : public virtual IOTANotifier {
public:
    virtual std::string GetFileName() = 0;
    virtual int GetModuleFileCount() = 0;
    virtual InterfacePtr<IOTAEditor> GetModuleFileEditor(int Index) = 0;
    // With ChangeName the IDE asks the user for the new name first; false when
    // the user cancelled or the save failed. GetFileName gives the new name after.
    virtual bool Save(bool ChangeName, bool ForceSave) = 0;
    virtual bool Close() = 0;
};

class PLATFORM_API IOTAModuleInfo : public virtual IInterface {
public:
    // Empty for entries without a file.
    virtual std::string GetFileName() = 0;
    virtual std::string GetName() = 0;
    // Opens the module when it is not open yet.
    virtual InterfacePtr<IOTAModule> OpenModule() = 0;
};

class PLATFORM_API IOTAProject : public virtual IOTAModule {
public:
    virtual InterfacePtr<IOTAProjectOptions> GetProjectOptions() = 0;
    virtual int GetModuleCount() = 0;
    virtual InterfacePtr<IOTAModuleInfo> GetModule(int Index) = 0;
};

class PLATFORM_API IOTAProjectGroup : public virtual IOTAModule {
public:
    // None when the group has no project.
    virtual InterfacePtr<IOTAProject> GetActiveProject() = 0;
    virtual void SetActiveProject(const InterfacePtr<IOTAProject>& Project) = 0;
    virtual int GetProjectCount() = 0;
    virtual InterfacePtr<IOTAProject> GetProject(int Index) = 0;
};

// The module list, the project group and the active project may be asked for
// from any thread.
class PLATFORM_API IOTAModuleServices : public virtual IInterface {
public:
    // Each gives none when there is no such module.
    virtual InterfacePtr<IOTAModule> CurrentModule() = 0;
    virtual InterfacePtr<IOTAModule> FindModule(const std::string& FileName) = 0;
    virtual int GetModuleCount() = 0;
    virtual InterfacePtr<IOTAModule> GetModule(int Index) = 0;
};

class PLATFORM_API IOTAActionServices : public virtual IInterface {
public:
    // False when nothing was opened.
    virtual bool OpenFile(const std::string& FileName) = 0;
    // NewProjGroup true opens the project in a new project group.
    virtual bool OpenProject(const std::string& ProjName, bool NewProjGroup) = 0;
};

// Environment options LibraryPath and BrowsingPath: ';'-separated directories
// that may hold $(BDS). Safe to read from any thread.
class PLATFORM_API IOTAServices : public virtual IInterface {
public:
    virtual InterfacePtr<IOTAEnvironmentOptions> GetEnvironmentOptions() = 0;
};

class PLATFORM_API IOTAMessageServices : public virtual IInterface {
public:
    // One line in the message view; the column is 1-based.
    virtual void AddToolMessage(const std::string& FileName, const std::string& MessageStr,
                                const std::string& PrefixStr, int LineNumber, int ColumnNumber) = 0;
    virtual void ClearToolMessages() = 0;
};

// What an expert offers for a line of the message view, on its context menu and its key; the
// project's own, so that the IDE shows what an expert knows without knowing the expert.
struct TMessageOffer {
    std::string Caption;
    std::function<void()> Choose;  // main thread
};

class PLATFORM_API IOTAMessageOfferProvider : public virtual IInterface {
public:
    // Main thread; the line's file (full name), 1-based line and column (0 for none) and text.
    virtual std::vector<TMessageOffer> GetOffers(const std::string& FileName, int Line, int Column,
                                                 const std::string& Message) = 0;
};

class PLATFORM_API IOTAMessageOfferServices : public virtual IInterface {
public:
    virtual int AddMessageOfferProvider(const InterfacePtr<IOTAMessageOfferProvider>& Provider) = 0;
    virtual void RemoveMessageOfferProvider(int Index) = 0;
};

// The IDE's own component objects. Not reference counted: the IDE owns them.
class PLATFORM_API INTAServices : public virtual IInterface {
public:
    virtual TCustomActionList* GetActionList() = 0;
    virtual TMainMenu* GetMainMenu() = 0;
    virtual TCustomImageList* GetImageList() = 0;
    // Adds the bitmap to the IDE's image list with MaskColor as transparent
    // colour; returns the image index.
    virtual int AddMasked(TBitmap* Image, TColor MaskColor, const std::string& Ident) = 0;
};

// --- Keyboard bindings -------------------------------------------------------------

enum TBindingType : uint8_t { btComplete = 0, btPartial = 1 };

// Key binding flags.
constexpr int kfImplicitShift = 1;
constexpr int kfImplicitModifier = 2;
constexpr int kfImplicitKeypad = 4;

using TKeyBindingProc = void (*)(void* Context, TShortCut Key);

class PLATFORM_API IOTAKeyBindingServices : public virtual IInterface {
public:
    // Binds the key sequence to KeyProc or, with no procedure, to running the
    // menu item of that name.
    virtual bool AddKeyBinding(const std::vector<TShortCut>& Keys, TKeyBindingProc KeyProc, void* Context, int Flags,
                               const std::string& Keyboard, const std::string& MenuItemName) = 0;
};

class PLATFORM_API IOTAKeyboardBinding : public virtual IOTANotifier {
public:
    virtual TBindingType GetBindingType() = 0;
    virtual std::string GetDisplayName() = 0;
    virtual std::string GetName() = 0;
    virtual void BindKeyboard(const InterfacePtr<IOTAKeyBindingServices>& BindingServices) = 0;
};

class PLATFORM_API IOTAKeyboardServices : public virtual IInterface {
public:
    // The IDE keeps the binding until it is removed by the index returned here.
    virtual int AddKeyboardBinding(const InterfacePtr<IOTAKeyboardBinding>& KeyBinding) = 0;
    virtual void RemoveKeyboardBinding(int Index) = 0;
};

// Not the original IDE's: this platform's compiler, which decides which file a uses entry
// means. Asked on the main thread.
class PLATFORM_API ICompilerServices : public virtual IInterface {
public:
    // Where a compile of the active project looks for units; false when there is no compiler.
    virtual bool GetUnitSearchPlaces(TUnitSearchPlaces& Places) = 0;
};

// --- The services object and the expert entry point --------------------------------

// Offers every service interface above; ask it with Supports.
class PLATFORM_API IBorlandIDEServices : public virtual IInterface {};

// Set by the IDE before it loads any expert and kept alive while experts are
// loaded; not owned by the experts.
PLATFORM_API extern IBorlandIDEServices* BorlandIDEServices;

// Asks the IDE's services object for the service interface I.
template <class I>
InterfacePtr<I> IDEService() {
    return Supports<I>(BorlandIDEServices);
}

using TWizardRegisterProc = bool (*)(const InterfacePtr<IOTAWizard>& Wizard);
using TWizardTerminateProc = void (*)();
// The entry point each expert module exports with C linkage under WizardEntryPoint.
using TWizardInitProc = bool (*)(IBorlandIDEServices* Services, TWizardRegisterProc RegisterProc,
                                 TWizardTerminateProc& Terminate);
constexpr const char* WizardEntryPoint = "INITWIZARD0001";
