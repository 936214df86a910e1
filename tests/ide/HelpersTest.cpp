// uIDEHelpers over the host IDE: the current editor, opening files, module files, the group, the message view.
#include "host/model/HostIDE.h"
#include "host/model/Module.h"
#include "host/model/Project.h"
#include "host/model/ProjectGroup.h"
#include "ide/uIDEHelpers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {
// Stands between the helpers and the real IDE: passes every call on, counts
// OpenFile, and can put one extra module in front of the IDE's own.
class TSpyServices : public IBorlandIDEServices,
                     public IOTAModuleServices,
                     public IOTAEditorServices,
                     public IOTAActionServices,
                     public IOTAMessageServices {
public:
    // Keeps a reference to the IDE, so the IDE must outlive the spy. In the tests the IDE is a
    // fixture member and the spy a local, which gives that order.
    explicit TSpyServices(THostIDE& IDE) : FIDE(IDE) {}
    // The spy lives on the stack, so counting is switched off: a count that never reaches zero
    // means that releasing an interface never deletes it.
    int _AddRef() override { return 1; }
    int _Release() override { return 1; }

    int OpenFileCalls = 0;
    InterfacePtr<IOTAModule> ExtraModule;

    InterfacePtr<IOTAModule> CurrentModule() override { return FIDE.CurrentModule(); }
    InterfacePtr<IOTAModule> FindModule(const std::string& FileName) override { return FIDE.FindModule(FileName); }
    // Count and index must agree. With an extra module and two in the IDE the count is 3: index 0
    // is the extra one, and 1 and 2 become the IDE's 0 and 1.
    int GetModuleCount() override { return FIDE.GetModuleCount() + (ExtraModule ? 1 : 0); }
    InterfacePtr<IOTAModule> GetModule(int Index) override {
        if (ExtraModule) {
            if (Index == 0) return ExtraModule;
            --Index;
        }
        return FIDE.GetModule(Index);
    }
    InterfacePtr<IOTAEditBuffer> TopBuffer() override { return FIDE.TopBuffer(); }
    InterfacePtr<IOTAEditView> TopView() override { return FIDE.TopView(); }
    bool OpenFile(const std::string& FileName) override {
        // Counted before the call is passed on, so an attempt that the IDE refuses counts too.
        ++OpenFileCalls;
        return FIDE.OpenFile(FileName);
    }
    bool OpenProject(const std::string& ProjName, bool NewProjGroup) override {
        return FIDE.OpenProject(ProjName, NewProjGroup);
    }
    void AddToolMessage(const std::string& FileName, const std::string& MessageStr, const std::string& PrefixStr,
                        int LineNumber, int ColumnNumber) override {
        FIDE.AddToolMessage(FileName, MessageStr, PrefixStr, LineNumber, ColumnNumber);
    }
    void ClearToolMessages() override { FIDE.ClearToolMessages(); }

private:
    THostIDE& FIDE;
};

// A group that cannot tell its active project.
class TFailingGroup : public TProjectGroup {
public:
    using TProjectGroup::TProjectGroup;
    InterfacePtr<IOTAProject> GetActiveProject() override { throw Exception("The group is broken"); }
};

// Runs the helpers against a real host IDE over files in a temporary folder. Message boxes are
// collected in Boxes and answered with OK, so a test can check how many came up and what they
// said.
class HelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        Application->OnMessageBox = [this](const std::string& Text, const std::string&, int) {
            Boxes.push_back(Text);
            return IDOK;
        };
    }
    void TearDown() override {
        // A test may have pointed the global at its own spy, which is already destroyed by now.
        // The IDE is a fixture member and still alive here.
        BorlandIDEServices = &IDE;
        Application->OnMessageBox = nullptr;
    }

    std::string Write(const std::string& Name, const std::string& Text) {
        std::string path = FDir.path().toStdString() + "/" + Name;
        // Binary mode keeps the line ends as given. The stream is a temporary that closes at the
        // end of the statement, so the file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << Text;
        return path;
    }
    std::string FrontFileName() {
        auto editor = IDE.FrontEditor();
        return editor ? editor->GetFileName() : "";
    }

    QTemporaryDir FDir;
    THostIDE IDE;
    std::vector<std::string> Boxes;
};

TEST_F(HelpersTest, CurrentEditorIsTheTopBuffer) {
    // With nothing open both helpers return an empty pointer instead of failing.
    EXPECT_FALSE(GetCurrentEditor());
    EXPECT_FALSE(GetCurrentSourceEditor());
    std::string unit = Write("Alpha.pas", "unit Alpha;\r\n");
    ASSERT_TRUE(IDE.OpenFile(unit));
    InterfacePtr<IOTAEditor> editor = GetCurrentEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetFileName(), unit);
    InterfacePtr<IOTASourceEditor> source = GetCurrentSourceEditor();
    ASSERT_TRUE(source);
    EXPECT_EQ(ReadEditorText(source->CreateReader()), "unit Alpha;\r\n");
}

TEST_F(HelpersTest, OpenFileInEditorShowsAnOpenModuleWithoutOpeningIt) {
    TSpyServices spy(IDE);
    std::string first = Write("First.pas", "unit First;");
    std::string second = Write("Second.pas", "unit Second;");
    ASSERT_TRUE(IDE.OpenFile(first));
    ASSERT_TRUE(IDE.OpenFile(second));
    // Both files were opened on the IDE directly, so the spy counts nothing but the helper's own
    // calls. Second.pas was opened last and is in front, which makes the change to First.pas
    // visible.
    BorlandIDEServices = &spy;
    OpenFileInEditor(first);
    EXPECT_EQ(spy.OpenFileCalls, 0);
    EXPECT_EQ(FrontFileName(), first);
}

TEST_F(HelpersTest, OpenFileInEditorOpensAClosedFile) {
    TSpyServices spy(IDE);
    std::string unit = Write("Closed.pas", "unit Closed;");
    BorlandIDEServices = &spy;
    OpenFileInEditor(unit);
    // The counterpart of the test above: the IDE has no module for this file, so the helper must
    // ask for it, and just once.
    EXPECT_EQ(spy.OpenFileCalls, 1);
    EXPECT_TRUE(IDE.FindModule(unit));
    EXPECT_EQ(FrontFileName(), unit);
}

TEST_F(HelpersTest, OpenFileInEditorIsSilentWhenTheIDERefuses) {
    std::string shown = Write("Shown.pas", "unit Shown;");
    ASSERT_TRUE(IDE.OpenFile(shown));
    TSpyServices spy(IDE);
    BorlandIDEServices = &spy;
    // The file does not exist, so OpenFile is reached and refuses. The helper must neither throw
    // nor disturb what is shown: Shown.pas stays in front and remains the one open module.
    EXPECT_NO_THROW(OpenFileInEditor(FDir.path().toStdString() + "/Missing.pas"));
    EXPECT_EQ(spy.OpenFileCalls, 1);
    EXPECT_EQ(FrontFileName(), shown);
    EXPECT_EQ(IDE.GetModuleCount(), 1);
    // The IDE says why, once; the helper adds nothing.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].find("Missing.pas"), std::string::npos) << Boxes[0];
    EXPECT_TRUE(IDE.MessageView().Messages().empty());
}

TEST_F(HelpersTest, ModuleFileNamesAreAppendedInTheModulesOrder) {
    std::string unit = Write("Form1.pas", "unit Form1;");
    std::string form = Write("Form1.dfm", "object Form1: TForm1\r\nend\r\n");
    // The unit alone is opened. The form file of the same base name beside it joins the module as
    // its second file.
    InterfacePtr<IOTAModule> module(IDE.OpenModule(unit).get());
    ASSERT_TRUE(module);
    TStringList list;
    // An entry already in the list shows that the helper appends and does not clear: one kept plus
    // two files make three.
    list.Add("kept");
    GetModuleFileNames(module, list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], "kept");
    EXPECT_EQ(list[1], unit);
    EXPECT_EQ(list[2], form);

    // Of the module's two files the source editor must be the unit's, not the form's.
    InterfacePtr<IOTASourceEditor> editor = GetModuleSourceEditor(module);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetFileName(), unit);
}

TEST_F(HelpersTest, ModuleSourceEditorOfNoModuleFailsAnAssertion) {
    try {
        // Passing no module breaks the helper's precondition, and it must throw rather than return
        // an empty editor. Reaching FAIL means nothing was thrown; an exception of another type
        // escapes the catch and fails the test as well.
        GetModuleSourceEditor(nullptr);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "Assertion failure (uIDEHelpers)");
    }
}

TEST_F(HelpersTest, ProjectGroupAndActiveProject) {
    EXPECT_FALSE(GetProjectGroup());
    EXPECT_FALSE(GetActiveProject());
    Write("Other.pas", "unit Other;");
    std::string program = Write("Demo.dpr", "program Demo;\r\nuses Other in 'Other.pas';\r\nbegin\r\nend.\r\n");
    // The second argument asks for a new project group. No group file is written here, yet the
    // project must end up inside a group and be its active project.
    ASSERT_TRUE(IDE.OpenProject(program, true));
    InterfacePtr<IOTAProjectGroup> group = GetProjectGroup();
    ASSERT_TRUE(group);
    InterfacePtr<IOTAProject> project = GetActiveProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(project->GetFileName(), program);
}

TEST_F(HelpersTest, ActiveProjectSwallowsTheGroupsException) {
    TSpyServices spy(IDE);
    // The IDE itself has no group open, so the failing one in front of its modules is the one the
    // helper finds.
    spy.ExtraModule = InterfacePtr<IOTAModule>(new TFailingGroup(&IDE, Write("Broken.bpg", ""), ""));
    BorlandIDEServices = &spy;
    // Finding the group works; asking it for its project is what throws. GetActiveProject must
    // turn that exception into an empty pointer, so its callers have a single case to check for
    // "no project".
    EXPECT_TRUE(GetProjectGroup());
    InterfacePtr<IOTAProject> project;
    EXPECT_NO_THROW(project = GetActiveProject());
    EXPECT_FALSE(project);
}

TEST_F(HelpersTest, ToolMessageGoesToTheMessageViewAsGiven) {
    // The file need not exist, since the message is stored as given and nothing is opened. Line
    // and column differ, so swapping them on the way would show.
    WriteToolMessage("/src/A.pas", "Unit renamed", "Rename Unit", 12, 3);
    auto messages = IDE.MessageView().Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].FileName, "/src/A.pas");
    EXPECT_EQ(messages[0].Message, "Unit renamed");
    EXPECT_EQ(messages[0].Prefix, "Rename Unit");
    EXPECT_EQ(messages[0].Line, 12);
    EXPECT_EQ(messages[0].Column, 3);
}
}  // namespace
