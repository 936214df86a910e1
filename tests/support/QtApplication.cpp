// Widgets need a QApplication for the whole run of a test program; tests that
// make dialogs link this instead of making their own.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace {

class TQtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int Argc = 1;
        static char Name[] = "tolvane-tests";
        static char* Argv[] = {Name, nullptr};
        FApplication = std::make_unique<QApplication>(Argc, Argv);
    }
    void TearDown() override { FApplication.reset(); }

private:
    std::unique_ptr<QApplication> FApplication;
};

::testing::Environment* const QtApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtApplicationEnvironment);

}  // namespace
