// The compiler's output as message-view lines.
#include "host/model/CompilerMessages.h"

#include <gtest/gtest.h>

namespace {

// Each row is one line of output with the fields expected from it. A row with IsMessage false
// expects no result at all, so its empty strings and zeros are never compared.
TEST(CompilerMessages, EachKindWithWhereItWasSaidAndNothingElse) {
    struct Case {
        const char* Name;
        std::string Line;
        bool IsMessage;
        std::string FileName, Message;
        // Line_ has its underscore because Line already holds the raw text.
        int Line_, Column;
    };
    // Full paths stay as they are, while relative ones are joined to the folder given to the
    // parser: "./Shared/Logging.pas" becomes "/p/Demo/Shared/Logging.pas", without the "./". A
    // missing column reads as 0, a trailing carriage return is dropped from the message, and
    // "(old)" inside a path must not be taken for the position "(2,5)".
    const Case cases[] = {
        {"an error with line and column", "/p/Demo/Greeting.pas(19,3) Error: Identifier not found \"X\"", true,
         "/p/Demo/Greeting.pas", "Error: Identifier not found \"X\"", 19, 3},
        {"a warning", "/p/Demo/DemoApp.dpr(3,2) Warning: APPTYPE is not supported by the target OS", true,
         "/p/Demo/DemoApp.dpr", "Warning: APPTYPE is not supported by the target OS", 3, 2},
        {"a note and a hint", "/p/A.pas(7,10) Note: Local variable \"i\" not used", true, "/p/A.pas",
         "Note: Local variable \"i\" not used", 7, 10},
        {"a relative name and a line alone", "Greeting.pas(36) Fatal: There were 1 errors compiling module, stopping",
         true, "/p/Demo/Greeting.pas", "Fatal: There were 1 errors compiling module, stopping", 36, 0},
        {"a name in a subfolder", "./Shared/Logging.pas(4,1) Hint: Unit \"X\" not used\r", true,
         "/p/Demo/Shared/Logging.pas", "Hint: Unit \"X\" not used", 4, 1},
        {"a name with blanks and parentheses", "/p/My (old) Demo/A.pas(2,5) Error: Illegal expression", true,
         "/p/My (old) Demo/A.pas", "Error: Illegal expression", 2, 5},
        {"a message of no place", "Fatal: Compilation aborted", true, "", "Fatal: Compilation aborted", 0, 0},
        {"progress", "Compiling ./Shared/Logging.pas", false, "", "", 0, 0},
        {"the banner", "Free Pascal Compiler version 3.2.2 for x86_64", false, "", "", 0, 0},
        {"a summary", "42 lines compiled, 0.1 sec", false, "", "", 0, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        std::optional<TToolMessage> message = ParseCompilerLine(each.Line, "/p/Demo");
        // A mismatch here ends the whole test, so later rows do not run; the checks below let the
        // loop go on.
        ASSERT_EQ(message.has_value(), each.IsMessage);
        if (!message) continue;
        EXPECT_EQ(message->Prefix, "fpc");
        EXPECT_EQ(message->FileName, each.FileName);
        EXPECT_EQ(message->Message, each.Message);
        EXPECT_EQ(message->Line, each.Line_);
        EXPECT_EQ(message->Column, each.Column);
    }
}

TEST(CompilerMessages, TheOutputAddsItsMessagesInOrderAndCountsTheErrors) {
    TMessageView view;
    int errors = AddCompilerMessages(view,
                                     "Compiling Greeting.pas\n"
                                     "/p/Greeting.pas(19,3) Error: Identifier not found \"X\"\n"
                                     "/p/Greeting.pas(20,3) Warning: unreachable code\n"
                                     "Fatal: Compilation aborted\n",
                                     "/p");
    // Error and Fatal count, Warning does not: four lines in, three messages, two errors.
    EXPECT_EQ(errors, 2);
    std::vector<TToolMessage> messages = view.Messages();
    // The size must hold before the elements are indexed.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].Line, 19);
    EXPECT_EQ(messages[1].Message, "Warning: unreachable code");
    // A message of no place keeps an empty name; the folder "/p" is not put in its stead.
    EXPECT_EQ(messages[2].FileName, "");
}

}  // namespace
